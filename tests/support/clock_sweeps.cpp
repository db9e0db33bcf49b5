// The real-time clock's once-a-second update, made to fall at each of a program's reads of the clock.

#include <numeric>

#include "tests/support/fixture.h"

namespace {

constexpr uint8_t status_a = 0x0A;

bool is_clock_read(uint8_t index) { return index == status_a || sim::Cmos::is_time_register(index); }

// Every read up to `dense`, and beyond that some `sparse` more, spread out, so that a long wait that reads
// the clock all along is sampled and not run once for each of its reads. A stride with no factor below 10
// lands at different places of the groups of up to ten reads that a whole read of the clock's registers is.
std::vector<uint64_t> sampled_reads(uint64_t count) {
    constexpr uint64_t dense = 48, sparse = 12;
    std::vector<uint64_t> reads;
    for (uint64_t read = 0; read < std::min(count, dense); ++read) reads.push_back(read);
    if (count <= dense) return reads;
    uint64_t stride = std::max<uint64_t>((count - dense) / sparse, 1);
    while (std::gcd(stride, uint64_t{2 * 3 * 5 * 7}) != 1) ++stride;
    for (uint64_t read = dense; read < count; read += stride) reads.push_back(read);
    return reads;
}

}  // namespace

bool HeldTimes::has(const sim::ClockTime& time) const {
    const auto date = std::chrono::year(time.year) / time.month / time.day;
    return date.ok() && time.hour < 24 && time.minute < 60 && time.second < 60 && first <= time.moment() &&
           time.moment() <= last;
}

bool HeldTimes::has_date(const sim::ClockTime& time) const {
    using namespace std::chrono;
    const year_month_day date = std::chrono::year(time.year) / time.month / time.day;
    return date.ok() && floor<days>(first) <= sys_days(date) && sys_days(date) <= floor<days>(last);
}

RunResult ProgramTest::update_at_every_clock_read(
    const std::string& arguments, const sim::ClockTime& start, const std::function<void()>& before,
    const std::function<void(const RunResult&, const HeldTimes&)>& check) {
    // The clock shows `start` for a fifth of a second from the run's start, unless a sweep moves the update
    // sooner: long enough for a read of it, short for a wait on its next second.
    const auto run_from_start = [&] {
        before();
        pc.cmos.set_time(start);
        pc.cmos.schedule_update(pc.clock.now() + sim::second / 5);
        const RunResult result = run(arguments);
        check(result, {start.moment(), pc.cmos.time().moment()});
        return result;
    };

    uint64_t reads = 0;
    pc.cmos.before_data_read = [&](uint8_t index) { reads += is_clock_read(index); };
    const RunResult whole = run_from_start();

    const sim::Time flag_ahead = sim::Cmos::update_flag_lead + sim::Cmos::update_length;
    for (const uint64_t at : sampled_reads(reads)) {
        for (const sim::Time ahead : {sim::Time{1}, flag_ahead}) {
            SCOPED_TRACE(sim::format("clock read %lu of %lu, update %s", at, reads,
                                     ahead == 1 ? "right after it" : "flag rising at it"));
            uint64_t left = at;
            pc.cmos.before_data_read = [&](uint8_t index) {
                if (is_clock_read(index) && left-- == 0) pc.cmos.schedule_update(pc.clock.now() + ahead);
            };
            EXPECT_EQ(verdict_of(run_from_start()), verdict_of(whole));
        }
    }
    pc.cmos.before_data_read = nullptr;
    return whole;
}

// Waits on a timer tick that never comes: each ends, no sooner than asked and not much later, and the program
// says once why.

#include <regex>

#include "tests/support/fixture.h"

namespace {

constexpr uint8_t rtc_register_b = 0x0B, rtc_b_set = 0x80;
constexpr sim::Time tick = 55 * sim::millisecond;

// A wait between two marks, as the probe names it, and how long it took.
struct TimedWait {
    std::string name;
    sim::Time asked;
    sim::Time took;
};

class TickGuard : public ProgramTest {
protected:
    TickGuard() : ProgramTest("probe") {}

    std::vector<TimedWait> time_waits(std::optional<StoppedTick> stop) {
        static const std::regex mark(R"(^([a-z ]+) (\d+)\n$)");
        std::vector<TimedWait> waits;
        sim::Time since = 0;
        pc.console.on_output = [&](std::string_view text) {
            if (!waits.empty()) waits.back().took = pc.clock.now() - since;
            std::smatch found;
            const std::string line(text);
            if (!std::regex_match(line, found, mark)) return;
            waits.push_back({found[1], std::stoul(found[2]) * sim::millisecond, 0});
            since = pc.clock.now();
        };
        const RunResult result = stop ? run_with_stopped_tick("/tests 13", *stop) : run("/tests 13");
        pc.console.on_output = nullptr;
        EXPECT_THAT(result, Passes());
        EXPECT_EQ(waits.size(), 6u) << result.output;
        return waits;
    }

    static std::string notices(const std::string& error_output) {
        static const std::regex notice("The timer tick does not advance[^\n]*\n");
        std::string found;
        for (std::sregex_iterator at(error_output.begin(), error_output.end(), notice), end; at != end;
             ++at) {
            found += at->str();
        }
        return found;
    }
};

TEST_F(TickGuard, ChangesNothingWhileTheTickComes) {
    int clock_reads = 0;
    pc.cmos.before_data_read = [&](uint8_t) { ++clock_reads; };
    // The library counts the tick under way as part of one, so a delay of one tick may take two.
    for (const TimedWait& wait : time_waits({})) {
        SCOPED_TRACE(wait.name);
        EXPECT_GE(wait.took, wait.asked);
        EXPECT_LE(wait.took, 2 * wait.asked + 3 * tick);
    }
    EXPECT_EQ(clock_reads, 0) << "the real-time clock was read while the tick came";
    EXPECT_EQ(pc.console.error_output, "");
}

// The first wait also finds the stop, which takes some seconds; after that each is timed by the real-time
// clock, to within about a second.
TEST_F(TickGuard, EveryWaitEndsInTimeWhenTheTickStops) {
    for (const StoppedTick stop : {StoppedTick::one_shot, StoppedTick::failed_timer}) {
        SCOPED_TRACE(stop == StoppedTick::one_shot ? "one-shot" : "failed timer");
        bool first = true;
        for (const TimedWait& wait : time_waits(stop)) {
            SCOPED_TRACE(wait.name);
            EXPECT_GE(wait.took, wait.asked);
            EXPECT_LE(wait.took, wait.asked + (first ? 5 : 2) * sim::second);
            first = false;
        }
        EXPECT_EQ(notices(pc.console.error_output),
                  "The timer tick does not advance: waits are timed by the real-time clock.\n");
    }
}

// A clock that is held gives nothing either: the guard counts its own port reads instead, which never run
// ahead of time.
TEST_F(TickGuard, CountsWhereTheRealTimeClockStandsToo) {
    pc.cmos.bytes[rtc_register_b] |= rtc_b_set;
    for (const TimedWait& wait : time_waits(StoppedTick::failed_timer)) {
        SCOPED_TRACE(wait.name);
        EXPECT_GE(wait.took, wait.asked);
        EXPECT_LE(wait.took, 4 * wait.asked + 12 * sim::second);
    }
    EXPECT_EQ(notices(pc.console.error_output),
              "The timer tick does not advance, nor the real-time clock: waits are timed by counting.\n");
}

}  // namespace

// The measure of a wait whose event never comes.

#include "tests/support/fixture.h"

namespace {

// The difference of two moments is the cost of what lies between them, in time and in port
// accesses.
struct Moment {
    sim::Time time;
    uint64_t accesses;
};

struct Print {
    Moment at;
    size_t end;  // of the output so far
};

}  // namespace

std::optional<ProgramTest::WaitCost> ProgramTest::measure_wait(const std::string& arguments, uint16_t port,
                                                               const std::string& verdict, RunResult& result,
                                                               sim::Time poll_gap) {
    const PollWatch watch = [this, port](std::function<void()> poll) {
        // An empty poll, which ends the watch, takes the hook away instead of leaving one that
        // calls nothing.
        pc.ports.on_read = poll ? [port, poll](uint16_t read) {
            if (read == port) poll();
        } : std::function<void(uint16_t)>();
    };
    return measure_wait(arguments, watch, verdict, result, poll_gap);
}

std::optional<ProgramTest::WaitCost> ProgramTest::measure_wait(const std::string& arguments,
                                                               const PollWatch& watch,
                                                               const std::string& verdict, RunResult& result,
                                                               sim::Time poll_gap) {
    std::vector<Moment> reads;
    std::vector<Print> prints;
    const auto now = [this] { return Moment{pc.clock.now(), pc.ports.processor_accesses}; };
    watch([&] { reads.push_back(now()); });
    pc.console.on_output = [&](std::string_view) { prints.push_back({now(), pc.console.output.size()}); };
    result = run(arguments);
    watch(nullptr);
    pc.console.on_output = nullptr;
    if (reads.empty()) return {};

    // The longest run of polls.
    size_t first = 0, last = 0;
    // The loop goes one past the last read so that the final run is closed as well. With a gap of
    // 5 and reads at 0, 3, 20, 22 and 26, the runs last 3 and 6, and reads 2 to 4 are kept. Of two
    // equal runs the earlier stays.
    for (size_t begin = 0, at = 1; at <= reads.size(); ++at) {
        if (at < reads.size() && reads[at].time - reads[at - 1].time <= poll_gap) continue;
        if (reads[at - 1].time - reads[begin].time > reads[last].time - reads[first].time) {
            first = begin;
            last = at - 1;
        }
        begin = at;
    }
    const Moment start = reads[first], end = reads[last];
    size_t printed_in_wait = 0;
    // Text already printed when the last poll was made cannot be the answer to the wait, so the
    // verdict is looked for behind it.
    for (const Print& print : prints) {
        if (print.at.time <= end.time) printed_in_wait = print.end;
    }
    const size_t found = result.output.find(verdict, printed_in_wait);
    if (found == std::string::npos) return {};
    for (const Print& print : prints) {
        // The wait ends at the first print that completes the verdict, even if the text came in
        // pieces.
        if (print.end >= found + verdict.size())
            return WaitCost{print.at.time - start.time, print.at.accesses - start.accesses,
                            end.time - start.time};
    }
    return {};
}

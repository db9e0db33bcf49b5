/*
 * Checks that a run keeps its verdict when an interrupt is raised a set delay after a chosen port
 * write: a first run counts the matching writes and gives the verdict to compare with, then each
 * write gets a run of its own.
 */
#include <regex>

#include "tests/support/fixture.h"

std::string verdict_of(const RunResult& result) {
    static const std::regex verdict_line(
        R"(Test \d+: \w+|test \d+ reported an error|Standard Error Code = \w+)");
    std::string verdict = sim::format("exit code %d\n", result.exit_code);
    for (std::sregex_iterator line(result.output.begin(), result.output.end(), verdict_line), end;
         line != end; ++line)
        verdict += line->str() + "\n";
    return verdict;
}

RunResult ProgramTest::interrupt_after_every_write(const std::string& arguments, uint16_t port,
                                                   uint32_t value, sim::Time delay,
                                                   const std::function<void()>& interrupt,
                                                   const std::function<void()>& check) {
    int writes = 0;
    pc.ports.on_write = [&](uint16_t written_port, uint32_t written) {
        if (written_port == port && written == value) ++writes;
    };
    const RunResult whole = run(arguments);
    check();
    for (int write = 1; write <= writes; ++write) {
        SCOPED_TRACE(sim::format("a foreign interrupt after write %d of %d", write, writes));
        // The handler keeps its own count, which passes zero once, so a run schedules one
        // interrupt; 3 matching writes make 4 runs in all.
        pc.ports.on_write = [&, left = write](uint16_t written_port, uint32_t written) mutable {
            if (written_port == port && written == value && --left == 0) pc.clock.after(delay, interrupt);
        };
        EXPECT_EQ(verdict_of(run(arguments)), verdict_of(whole));
        check();
    }
    pc.ports.on_write = nullptr;
    return whole;
}

// Every program that waits through the library or on the timer tick: run by a caller that changed what the
// tick needs, and against a library that checks its caller's stack.

#include "tests/support/fixture.h"

namespace {

enum class Waits { library, own, library_not_rate_proof };

struct Waiter {
    std::string program;
    std::string waiting_tests;  // behind self-sense
    Waits waits;
};

void PrintTo(const Waiter& waiter, std::ostream* out) { *out << waiter.program; }

// Those whose waits are their own (clock_ms, the 1 kHz down-counter) make no library call to change the tick
// at, so the sweep masks IRQ 0 for their whole run.
const Waiter waiters[] = {
    {"asicmon", "", Waits::library_not_rate_proof},
    {"bpcheck", "", Waits::own},
    {"cfgimg", "", Waits::own},
    {"dskchk", "", Waits::own},
    {"ecccheck", "", Waits::library},
    {"fpccheck", "", Waits::own},
    {"fpcheck", "", Waits::library},
    {"hbcheck", "/tests 5", Waits::library},
    {"hsccheck", "", Waits::own},
    {"iopcheck", "/tests 7", Waits::library},
    {"lcdcheck", "", Waits::library},
    {"ledcheck", "", Waits::library},
    {"lptcheck", "", Waits::library},
    {"memcheck", "/tests 1", Waits::library},
    {"mhzcheck", "", Waits::library},
    {"pbccheck", "", Waits::library},
    {"psccheck", "", Waits::library},
    {"raidchk", "", Waits::library},
    {"smbmon", "", Waits::library_not_rate_proof},
    {"tvcheck", "", Waits::own},
};

class LibraryCaller : public ProgramTest, public testing::WithParamInterface<Waiter> {
protected:
    LibraryCaller() : ProgramTest(GetParam().program) {
        sample_package();
        run("/tests 0");
    }
};

TEST_P(LibraryCaller, WaitsEndInTimeWhateverTheCallerDidToTheTick) {
    const Waits waits = GetParam().waits;
    std::vector<TickChange> changes = {TickChange::irq0_masked, TickChange::interrupts_off_after_calls};
    if (waits != Waits::own) changes.push_back(TickChange::interrupts_off);
    if (waits == Waits::library) changes.push_back(TickChange::timer_faster);
    for (const TickChange change : changes) {
        SCOPED_TRACE(sim::format("change %d", static_cast<int>(change)));
        sweep_tick_change(GetParam().waiting_tests, change);
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, LibraryCaller, testing::ValuesIn(waiters), testing::PrintToStringParamName());

// Programs whose self-sense is short enough to be broken at every print and aborted at every call; its calls
// come from every depth of the frame, and with /V the clean-up of the newer frame calls too, from the ending
// paths.
struct StackSweep {
    std::string program;
    std::string arguments;
};

void PrintTo(const StackSweep& sweep, std::ostream* out) { *out << sweep.program; }

class StackCheckingLibrary : public ProgramTest, public testing::WithParamInterface<StackSweep> {
protected:
    StackCheckingLibrary() : ProgramTest(GetParam().program) { sample_package(); }
};

TEST_P(StackCheckingLibrary, RefusesNoCallOnAnyPath) { sweep_stack_checks(GetParam().arguments); }

const StackSweep stack_sweeps[] = {
    {"asicmon", "/tests 0"},     {"cfgimg", "/tests 0"},        {"dskchk", "/tests 0"},
    {"ecccheck", "/tests 0"},    {"fpcheck", "/tests 0"},       {"hbcheck", "/tests 0,5"},
    {"mhzcheck", "/tests 0 /V"}, {"siocheck", "/tests 0,1 /V"},
};

INSTANTIATE_TEST_SUITE_P(Suite, StackCheckingLibrary, testing::ValuesIn(stack_sweeps),
                         testing::PrintToStringParamName());

}  // namespace

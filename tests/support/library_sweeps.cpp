// Sweeps that play a caller of the library: one whose library checks its stack, one that has changed what the
// timer tick needs before it waits.

#include <regex>

#include "tests/support/fixture.h"
#include "tests/support/library_tap.h"

namespace {

constexpr uint16_t delay_service = 0x05, timeout_service = 0x06;
constexpr uint16_t pit_control = 0x43, pit_channel0 = 0x40;
constexpr uint8_t channel0_square_wave = 0x36;
constexpr uint16_t aborting_status = 0xFF;

bool refused(const std::string& output) { return output.find("kolmu: stack overflow") != std::string::npos; }

// What the technician goes by: the exit code, each test's outcome and every Standard Error Code.
std::string verdict(const RunResult& result) {
    // The multiline flag lets the anchors match at each line, so a verdict counts only when it
    // fills its line.
    static const std::regex lines("^(Test [0-9]+: [A-Z]+|Standard Error Code = [0-9A-F]+)$",
                                  std::regex::multiline);
    std::string found = sim::format("exit code %d\n", result.exit_code);
    for (std::sregex_iterator at(result.output.begin(), result.output.end(), lines), end; at != end; ++at) {
        found += at->str() + "\n";
    }
    return found;
}

// The control word has to come first; the channel then takes the low byte of the divisor and after
// it the high byte. A divisor of 65536 sends two zero bytes, which the timer chip counts as 65536.
void set_timer_divisor(sim::Pc& pc, uint32_t divisor) {
    pc.ports.write(pit_control, 1, channel0_square_wave);
    pc.ports.write(pit_channel0, 1, divisor & 0xFF);
    pc.ports.write(pit_channel0, 1, divisor >> 8 & 0xFF);
}

}  // namespace

LibraryTap& ProgramTest::library_tap() {
    // The tap is made on first use and kept, so later sweeps in the same test set their handlers
    // on the same one.
    if (!tap_) tap_ = std::make_shared<LibraryTap>(pc);
    return *tap_;
}

RunResult ProgramTest::sweep_stack_checks(const std::string& arguments) {
    pc.dos.set_variable("KOLMU_CHECK_STACK", "ON");
    // The results of the interrupted runs are not handed out, so the check reads the console of
    // the board instead.
    const RunResult whole = break_at_every_print(
        arguments, [this] { EXPECT_FALSE(refused(pc.console.output)) << pc.console.output; });
    EXPECT_FALSE(refused(whole.output)) << whole.output;

    LibraryTap& tap = library_tap();
    int calls = 0;
    tap.on_call = [&](sim::Call&, uint16_t) { ++calls; };
    // This run only counts the library calls; the loop below then aborts at each of them in turn.
    run(arguments);
    for (int aborted = 1; aborted <= calls; ++aborted) {
        SCOPED_TRACE(sim::format("status %Xh from library call %d", aborting_status, aborted));
        int left = aborted;
        tap.on_call = [&](sim::Call&, uint16_t) { --left; };
        tap.on_return = [&](sim::Call& call, uint16_t) {
            if (left != 0) return;
            // From -1 the count only goes further down, so no later return in this run is given
            // the status.
            left = -1;
            // Overwrites the word at SS:SP, a real-mode address of segment times 16 plus offset,
            // as the call returns. The program is expected to end with that status as its exit
            // code.
            call.memory.write16(call.ss * 16 + call.sp, aborting_status);
        };
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exit_code, aborting_status);
        EXPECT_FALSE(refused(result.output)) << result.output;
    }
    // The handlers refer to locals of this function, so they must be replaced before it returns.
    tap.on_call = tap.on_return = [](sim::Call&, uint16_t) {};
    pc.dos.set_variable("KOLMU_CHECK_STACK", "");
    return whole;
}

void ProgramTest::sweep_tick_change(const std::string& arguments, TickChange change) {
    LibraryTap& tap = library_tap();
    const sim::Time started = pc.clock.now();
    const std::string expected = verdict(run(arguments));
    const sim::Time usual_time = pc.clock.now() - started;

    // What the caller had before the change, while a wait is under way.
    struct Before {
        uint16_t service;
        bool interrupts;
        uint32_t divisor;
    };
    // Holds a value while a wait is under way. A delay begins and ends within one call, but a
    // time-out spans several: a call with an argument above 0 arms it, and a later call of the
    // same service ends it.
    std::optional<Before> before;
    bool timeout_ends = false;
    int waits = 0;
    tap.on_call = [&](sim::Call& call, uint16_t service) {
        const bool arms = service == timeout_service && LibraryTap::real_argument(call) > 0;
        if (change == TickChange::interrupts_off_after_calls) {
            // Here only the fact that a time-out is armed matters, so the other two fields are
            // placeholders. Arming again keeps the time-out running, and a call with an argument
            // of 0 or less ends it.
            if (arms || (before && service == timeout_service)) before = Before{service, false, 0};
            if (!arms && before && service == timeout_service) timeout_ends = true;
            return;
        }
        if (before) {
            // Calls of other services between arming and ending leave the time-out under way.
            timeout_ends = before->service == timeout_service && service == timeout_service;
            return;
        }
        if (service != delay_service && !arms) return;
        ++waits;
        before = Before{service, (call.eflags & sim::Registers::interrupt_flag) != 0, pc.pit.divisor(0)};
        if (change == TickChange::interrupts_off) call.eflags &= ~sim::Registers::interrupt_flag;
        if (change == TickChange::timer_faster) set_timer_divisor(pc, before->divisor / 2);
    };
    tap.on_return = [&](sim::Call& call, uint16_t service) {
        const bool ends = before && service == before->service && (service == delay_service || timeout_ends);
        const bool armed = before && before->service == timeout_service && !ends;
        // Interrupts stay as they are on returns while a time-out is armed and go off on the
        // others, including the one that ends it.
        if (change == TickChange::interrupts_off_after_calls && !armed) {
            call.eflags &= ~sim::Registers::interrupt_flag;
        }
        if (!ends) return;
        SCOPED_TRACE(sim::format("at the end of wait %d (service %02Xh)", waits, service));
        if (change == TickChange::interrupts_off) {
            EXPECT_FALSE(call.eflags & sim::Registers::interrupt_flag) << "the wait left interrupts enabled";
            // The flag is put back only after the check, so the program goes on with the
            // interrupts it had before the wait.
            call.eflags |= before->interrupts ? sim::Registers::interrupt_flag : 0;
        }
        if (change == TickChange::timer_faster) {
            EXPECT_EQ(pc.pit.divisor(0), before->divisor / 2) << "the wait changed the timer's rate";
            set_timer_divisor(pc, before->divisor);
        }
        before.reset();
        timeout_ends = false;
    };
    // Set before the run, so that run_on takes its state for comparison with the mask already in
    // place.
    if (change == TickChange::irq0_masked) pc.pic.mask |= 1;

    const sim::Time usual_limit = pc.time_limit;
    // A tick that never advances could keep a wait going for good, so the changed run gets a
    // limit: a usual time of 3 s allows 16 s.
    pc.time_limit = 2 * usual_time + 10 * sim::second;
    const RunResult changed = run(arguments);
    pc.time_limit = usual_limit;
    pc.pic.mask &= ~1;
    tap.on_call = tap.on_return = [](sim::Call&, uint16_t) {};

    EXPECT_EQ(verdict(changed), expected) << changed.output;
    // Without a wait, the checks in on_return would never have run and the sweep would pass having
    // tested nothing.
    if (change == TickChange::interrupts_off || change == TickChange::timer_faster) {
        EXPECT_GT(waits, 0) << "the run made no delay or time-out";
    }
}

#include "modules/processor-memory/mpcheck/commands.h"

#include "modules/processor-memory/mpcheck/board.h"
#include "modules/processor-memory/mpcheck/interrupt_vectors.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "runtime/deferred_break.h"
#include "runtime/poll.h"

namespace {

// pit_delay takes at least one count of the 1.19 MHz timer for each step: a poll of 100 steps takes 84 us at
// least, so that this many polls take a second at least.
constexpr uint32_t poll_delay = 100;
constexpr uint32_t most_polls_per_second = 1200000 / poll_delay;

bool command_posted;
bool command_sent;

bool is_done() { return target_mailbox.done; }

}  // namespace

void post_command(Command command) {
    target_mailbox.command = command;
    target_mailbox.result = test_failed;
    target_mailbox.awake = false;
    target_mailbox.done = false;
    target_mailbox.go = false;
    command_posted = command != Command::hand_over;
    command_sent = false;
}

void note_command_sent() { command_sent = true; }

bool wait_until_awake(const WakeWait& wait) {
    bool upright = true;
    const bool awake = poll_until(Tries(wait.polls), [&] {
        if (wait.spinner_name) {
            upright = !upright;
            trace("polling for target invoked with %s int at %lp %c\r", wait.spinner_name,
                  to_far(&target_mailbox.awake), upright ? '|' : '-');
        }
        pit_delay(wait.delay);
        return target_mailbox.awake;
    });
    if (wait.spinner_name) trace("\n");
    return awake;
}

void interrupt_target(uint8_t vector) {
    trace("attempt start of target cpu with fixed int\n");  // first: output to a disk needs its interrupt
    mask_irqs();
    apic_send(target_apic, vector);
    note_command_sent();
    unmask_irqs();
    target_mailbox.go = true;
}

void start_command(Command command) {
    const uint8_t vector = borrow_vector(command_loop_entry());
    post_command(command);
    interrupt_target(vector);
    if (!wait_until_awake()) fail_run(Error::deaf_to_fixed_interrupt);
    clear_vector(vector);
}

// The library's timer needs the timer interrupt, which a target may have masked when it hung. So the polls
// are counted as well: `seconds` at least, for a timer that has stopped; while it runs, the time-out, asked
// on every poll, ends the wait first. The wait may last most of an hour, and makes no other DOS call at which
// a Ctrl-Break would be noticed.
bool wait_for_target(uint32_t seconds, bool (*ready)()) {
    const Timeout timeout(seconds);
    poll_until(Tries(seconds * most_polls_per_second), [&] {
        pit_delay(poll_delay);
        check_for_ctrl_break();
        return ready() || timeout.passed();
    });
    return ready();
}

bool wait_until_done(uint32_t seconds) { return wait_for_target(seconds, is_done); }

bool command_passes() {
    if (wait_until_done(short_timeout)) return target_mailbox.result == test_passed;
    unmask_irqs();
    return false;
}

TestResult finish_command(uint32_t seconds, Error timeout_error) {
    if (!wait_until_done(seconds)) fail_run(timeout_error);
    return target_mailbox.result;
}

bool cancel_command() {
    const bool sent = command_posted && command_sent;
    command_posted = false;
    if (!sent) return true;
    target_mailbox.cancelled = true;
    target_mailbox.go = true;
    const bool stopped = poll_until(Tries(most_polls_per_second / 2), [] {  // half a second at least
        pit_delay(poll_delay);
        return is_done();
    });
    target_mailbox.cancelled = false;
    return stopped;
}

/*
 * Runs the target processor's side of the mailbox protocol. Each entry point sets awake to show
 * that the target has arrived; the command loop and the resume path then wait for go, while
 * start-up carries straight on. A command's outcome goes into result before done is signalled, and
 * the target then halts, so each interrupt carries out one command.
 */
#include "modules/processor-memory/mpcheck/target.h"

#include "modules/processor-memory/mpcheck/apic_dumps.h"
#include "modules/processor-memory/mpcheck/big_real.h"
#include "modules/processor-memory/mpcheck/board.h"
#include "modules/processor-memory/mpcheck/buffer_chain.h"
#include "modules/processor-memory/mpcheck/halt.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "modules/processor-memory/mpcheck/shared_line.h"
#include "runtime/far_call.h"

Mailbox target_mailbox;

namespace {

constexpr uint8_t spurious_interrupt_vector = 0xFF;

// One stack serves all three entry points because none of them returns; two must not be active at
// once.
ENTRY_STACK uint8_t target_stack[8192];

void wait_for_go() {
    while (!target_mailbox.go) continue;
}

// The current processor bounds this wait, by cancelling the command.
bool wait_unless_cancelled(bool (*ready)()) {
    // Readiness is tested before cancellation, so data that has already arrived is still accepted.
    while (!ready()) {
        if (target_mailbox.cancelled) return false;
    }
    return true;
}

bool carry_out(Command command) {
    switch (command) {
        case Command::write_then_read: writer_pass(); [[fallthrough]];
        case Command::read: return reader_pass(wait_unless_cancelled);
        case Command::write: writer_pass(); return true;
        case Command::walk_apic_register:
            // The details are stored before the command finishes, so they are complete once the
            // current processor sees done.
            target_mailbox.register_check = walk_destination_format(-1);
            return target_mailbox.register_check.passed();
        case Command::nothing: return true;
        case Command::interrupt_current:
            // Cleared first and set only after the send, so that the current processor can tell a
            // target that never sent from an interrupt that got lost.
            target_mailbox.sent = false;
            apic_send(current_apic, target_mailbox.vector);
            target_mailbox.sent = true;
            return true;
        case Command::capture_apic_registers: capture_local_apic(); return true;
        case Command::shared_line: shared_line_pass(); return true;
        // Commands without a case here, such as hand_over, count as failed.
        default: return false;
    }
}

[[noreturn]] void finish(Progress progress, TestResult result) {
    show_progress(progress);
    target_mailbox.result = result;
    signal_and_halt(target_mailbox.done);
}

[[noreturn]] FarPtr command_loop(FarPtr) {
    show_progress(Progress::command_loop);
    target_mailbox.awake = true;
    // This command comes with the board's own interrupt, of which the APIC expects no end.
    if (target_mailbox.command == Command::answer_at_once) finish(Progress::command_passed, test_passed);
    wait_for_go();
    // The APIC's registers lie far above 1 MiB, so the segment limits must be raised before the
    // end of interrupt can be written.
    enter_big_real();
    apic_end_of_interrupt();
    if (carry_out(target_mailbox.command)) finish(Progress::command_passed, test_passed);
    finish(Progress::command_failed, test_failed);
}

[[noreturn]] FarPtr resume(FarPtr) {
    show_progress(Progress::resuming);
    target_mailbox.awake = true;
    wait_for_go();
    resume_program();
}

[[noreturn]] FarPtr start_up(FarPtr) {
    target_mailbox.awake = true;
    show_progress(Progress::starting);
    enter_big_real();
    show_progress(Progress::limits_raised);
    // The local sources are masked before the APIC is enabled below, so that enabling it does not
    // let them in.
    apic_write(Apic::lint0, entry_masked);
    show_progress(Progress::lint0_masked);
    mask_local_interrupts();
    apic_write(Apic::spurious_vector, apic_enabled | spurious_interrupt_vector);
    finish(Progress::started, test_passed);
}

}  // namespace

FarPtr command_loop_entry() { return far_entry<command_loop, target_stack>(); }
FarPtr resume_entry() { return far_entry<resume, target_stack>(); }
FarPtr startup_entry() { return far_entry<start_up, target_stack>(); }

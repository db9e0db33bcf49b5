/*
 * Tests APIC registers and interrupt delivery, partly with the help of the target processor, which
 * gets commands and answers through target_mailbox. The register tests walk a one through some
 * bits and restore the old value. The interrupt tests clear ipi_received, install a handler, start
 * the source and then poll the flag that the handler sets, so the flag must be cleared before the
 * source can fire.
 */
#include "modules/processor-memory/mpcheck/apic_tests.h"

#include "modules/processor-memory/mpcheck/board.h"
#include "modules/processor-memory/mpcheck/commands.h"
#include "modules/processor-memory/mpcheck/interrupt_vectors.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "runtime/far_call.h"
#include "runtime/poll.h"

namespace {

constexpr uint8_t rtc_line = 8;
constexpr uint32_t entry_vector_bits = 0xFF;

volatile bool ipi_received;

// The two handlers never run at the same time.
ENTRY_STACK uint8_t handler_stack[512];

FarPtr ipi_handler(FarPtr) {
    // The end of interrupt is held back until the target has noted its send or the tries run out.
    // The outcome of the wait is not used: arrival alone sets ipi_received.
    poll_until(Tries(100000), [] { return target_mailbox.sent; });
    apic_end_of_interrupt();
    ipi_received = true;
    return end_of_interrupt();
}

FarPtr rtc_handler(FarPtr) {
    show_progress(Progress::clock_handler_entered);
    rtc_off();
    // Once the interrupt is ended, this priority keeps another one from being accepted. It stays
    // raised after the return until route_clock_to_current lowers it again.
    apic_write(Apic::task_priority, accept_no_interrupt);
    apic_end_of_interrupt();
    ipi_received = true;
    show_progress(Progress::clock_handler_left);
    return end_of_interrupt();
}

// Each poll 84 us at least: 100 polls 8.4 ms, 10000 polls 0.84 s.
bool wait_for_handler(uint32_t polls) {
    return poll_until(Tries(polls), [] {
        pit_delay(100);
        return ipi_received;
    });
}

// The raised priority holds interrupts off while the two halves of the entry change. The
// destination is written before the low half, which carries the vector and the mask bit, so an
// unmasked entry never points at an old destination. On return the priority accepts everything.
void route_clock_to_current(uint32_t entry) {
    apic_write(Apic::task_priority, accept_no_interrupt);
    first_io_apic.write(IoApic::entry_high(rtc_line), id_field(current_apic));
    first_io_apic.write(IoApic::entry_low(rtc_line), entry);
    apic_write(Apic::task_priority, accept_all_interrupts);
}

RegisterCheck walk_vector_bits(const IoApic& io_apic, uint8_t index) {
    const uint32_t saved = io_apic.read(index);
    RegisterCheck check = {};
    for (int bit = 0; bit < 8 && check.passed(); ++bit) {
        // The bits above the vector are kept: a saved 0x10000 gives 0x10001, 0x10002 and so on up
        // to 0x10080.
        check.written = (saved & ~entry_vector_bits) | 1 << bit;
        io_apic.write(index, check.written);
        check.read = io_apic.read(index);
    }
    io_apic.write(index, saved);
    return check;
}

}  // namespace

TestResult local_apic_test() {
    const RegisterCheck own = walk_destination_format(1);
    // A mismatch here is reported at once but does not end the test, so the target is still
    // checked. passed_if brings the own result back in when the target passes.
    if (!own.passed()) report_error(Error::current_apic_register, own.written, own.read);

    start_command(Command::walk_apic_register);
    if (finish_command(short_timeout, Error::register_test_timeout) == test_passed)
        return passed_if(own.passed());
    const RegisterCheck& theirs = target_mailbox.register_check;
    return report_error(Error::target_apic_register, theirs.written, theirs.read);
}

TestResult ipi_to_target_test() {
    // The command asks for no work, so its completion shows just that the target was reached and
    // answered.
    start_command(Command::nothing);
    if (finish_command(short_timeout, Error::target_timeout) == test_passed) return test_passed;
    return report_error(Error::no_interrupt_to_target);
}

TestResult ipi_from_target_test() {
    ipi_received = false;
    // The vector must be in the mailbox before the command starts, as the target needs it for the
    // interrupt that it sends back.
    target_mailbox.vector = borrow_vector(far_entry<ipi_handler, handler_stack>());
    start_command(Command::interrupt_current);
    if (!command_passes()) return report_error(Error::target_did_not_send);
    // The target may be done while its interrupt is still on the bus.
    return wait_for_handler(100) ? test_passed : report_error(Error::no_interrupt_from_target);
}

TestResult rtc_through_io_apic_test() {
    ipi_received = false;
    const uint8_t vector = borrow_vector(far_entry<rtc_handler, handler_stack>());
    // This and the masked LINT entries close the usual way in for the clock, leaving the I/O
    // APIC's entry as its route. The APIC writes that follow set the interrupt flag again, which
    // the handler needs to run.
    mask_irqs();
    pit_delay(200);
    mask_local_interrupts();
    route_clock_to_current(vector);
    rtc_on();
    wait_for_handler(10000);

    // The handler does this too, but it may never have run. The result of the wait is not needed,
    // since ipi_received is read after the clean-up.
    rtc_off();
    mask_irqs();
    // Masks the clock's entry and also lowers the task priority that the handler left raised.
    route_clock_to_current(entry_masked);
    connect_local_interrupts();
    pit_delay(10000);
    rtc_put_back();
    unmask_irqs();
    return ipi_received ? test_passed : report_error(Error::no_clock_interrupt);
}

TestResult io_apic_register_test() {
    if (!second_io_apic.address) return report_error(Error::no_second_io_apic);
    second_io_apic.read(IoApic::id_register);
    for (uint8_t line = 0; line < IoApic::entry_count; ++line) {
        const RegisterCheck check = walk_vector_bits(second_io_apic, IoApic::entry_low(line));
        if (!check.passed()) return report_error(Error::second_io_apic_register, check.written, check.read);
    }
    return test_passed;
}

// Making the port raise its interrupt.

#include "common/interrupt_controller.h"
#include "modules/peripheral/lptcheck/active_loopback.h"
#include "modules/peripheral/lptcheck/settings.h"
#include "modules/peripheral/lptcheck/tests.h"
#include "runtime/dos.h"
#include "runtime/poll.h"

namespace {

constexpr double watchdog_seconds = 3.0;
constexpr uint16_t last_irq = 15;

// Set by check_interrupt before the handler is installed, and used by the handler and by
// restore_interrupt.
uint8_t irq;
bool unmasked;
VectorHook hook;
// Volatile because the handler changes it while wait_for_count is polling.
volatile uint16_t interrupt_count;

ENTRY_STACK uint8_t handler_stack[256];

// Does not pass the interrupt on to the previous handler, so it has to acknowledge it itself;
// otherwise the controller would hold back further requests on this line.
FarPtr count_interrupt(FarPtr) {
    interrupt_count = interrupt_count + 1;
    acknowledge_irq(irq);
    return end_of_interrupt();
}

// A request that was pending behind the mask arrives at once, and must not count.
void start_counting() {
    const FarPtr handler = far_entry<count_interrupt, handler_stack>();
    // The handler is in place before the line is unmasked, or a pending request would go to the
    // old one.
    hook.hook(irq_vector(irq), handler);
    trace("Installing interrupt handler for IRQ%d\n", irq);
    trace("Old handler: %lp\n", hook.previous().packed());
    trace("New handler: %lp\n", handler.packed());
    unmasked = set_irq_masked(irq, false);
    sio_io_delay(2);
    interrupt_count = 0;
}

bool wait_for_count() {
    return poll_until(Timeout(watchdog_seconds), [] { return interrupt_count != 0; });
}

TestResult judge(bool interrupted) {
    trace("Number of interrupts = %d\n", interrupt_count);
    return interrupted ? test_passed : report_test_error(Error::no_interrupt);
}

// The plug may wire any output to ACK, so all of them move together. Returns the level of ACK.
bool drive_all_pins(bool high, uint8_t other_control_bits = 0) {
    write_control((high ? control_pins_high : control_pins_low) | other_control_bits);
    write_data(high ? 0xFF : 0x00);
    return read_status() & status_ack;
}

TestResult check_with_passive_plug() {
    // ACK must follow the pins both ways. This separates a plug that leaves ACK unwired from a
    // port that fails to interrupt, and it ends with the pins high.
    if (drive_all_pins(false) || !drive_all_pins(true)) return report_test_error(Error::ack_not_controlled);
    start_counting();
    // Interrupts are enabled while the pins are still high. Taking them low and high again then
    // gives one full pulse on ACK.
    write_control(control_pins_high | control_interrupt);
    drive_all_pins(false, control_interrupt);
    drive_all_pins(true, control_interrupt);
    return judge(wait_for_count());
}

bool send_commands(std::initializer_list<LoopbackCommand> commands) {
    for (const LoopbackCommand command : commands) {
        if (!loopback_command(command)) return false;
    }
    return true;
}

TestResult check_with_active_plug() {
    using enum LoopbackCommand;
    start_counting();
    if (!loopback_ready()) return report_test_error(Error::handshake);
    if (!loopback_enter_mode(PortMode::nibble)) return report_test_error(Error::mode_refused);
    loopback_write(PortMode::nibble, loopback_setup_register, loopback_interrupt_on_ack);
    // Old interrupt state in the device is disabled and cleared before the interrupt is enabled,
    // so that what gets counted comes from this run.
    if (!send_commands({deselect, disable_interrupt, clear_interrupt, enable_interrupt, latch_interrupt}))
        return report_test_error(Error::handshake);
    const bool interrupted = wait_for_count();
    // The device is quieted before the result is judged. If it no longer answers, the handshake
    // error is reported even when the interrupt did arrive.
    if (!send_commands({clear_interrupt, disable_interrupt})) return report_test_error(Error::handshake);
    return judge(interrupted);
}

}  // namespace

// Looks for the active plug before reading the IRQ setting, and takes the passive test when none
// answers. A missing setting or one above 15 is reported as invalid before anything is hooked.
TestResult check_interrupt() {
    const bool active = loopback_present();
    if (active) trace("Active loopback detected\n");
    const std::optional<uint16_t> line = irq_setting.read();
    if (!line || *line > last_irq) return irq_setting.report_invalid();
    irq = *line;
    return active ? check_with_active_plug() : check_with_passive_plug();
}

// Undoes only what start_counting did, so it can be called after any test. The line is masked
// before the old handler returns.
void restore_interrupt() {
    if (unmasked) {
        trace("Restoring IRQ mask\n");
        set_irq_masked(irq, true);
        unmasked = false;
    }
    if (hook.hooked()) {
        trace("Restoring original IRQ handler\n");
        // Writes the control lines without the interrupt bit, so the port stops asking for
        // interrupts before our handler goes.
        drive_all_pins(true);
        hook.unhook();
    }
}

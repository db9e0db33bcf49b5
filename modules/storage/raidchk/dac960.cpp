#include "modules/storage/raidchk/dac960.h"

#include "common/interrupt_controller.h"
#include "modules/storage/pci_adapter/checked_pci.h"
#include "modules/storage/raidchk/messages.h"
#include "runtime/dos.h"
#include "runtime/poll.h"
#include "runtime/ports.h"
#include "runtime/program.h"
#include "runtime/tick_gate.h"

uint16_t dac_device_id;
PciLocation dac_location;
bool dac_record_mode;

namespace {

enum Register : uint8_t {
    mailbox_opcode = 0x00,
    mailbox_id = 0x01,
    mailbox_diag_code = 0x02,
    mailbox_diag_param = 0x03,
    mailbox_channel = 0x04,
    mailbox_count = 0x02,
    mailbox_flash_offset = 0x04,
    mailbox_buffer = 0x08,
    status_id = 0x0D,
    status_low = 0x0E,
    status_high = 0x0F,
    local_doorbell = 0x40,
    system_doorbell = 0x41,
    interrupt_enable = 0x43,
};

constexpr uint8_t ldb_new_command = 0x01;
constexpr uint8_t ldb_status_taken = 0x02;
constexpr uint8_t ldb_reset = 0x08;
constexpr uint8_t sdb_status_ready = 0x01;

constexpr uint16_t status_good = 0x0000;
constexpr uint16_t status_also_good = 0x0002;
constexpr uint16_t status_unknown_command = 0x0104;

constexpr uint8_t diag_param = 1;
constexpr DacCommand enter_command = {CommandType::diag_mode, DAC_CMD_DIAG_MODE, 0x55};
constexpr DacCommand leave_command = {CommandType::diag_mode, DAC_CMD_DIAG_MODE, 0xAA};

constexpr uint8_t highest_irq = 15;
constexpr int mailbox_pause_counts = 41;
constexpr double command_seconds = 150.0;
constexpr uint32_t mailbox_release_tries = 100;
constexpr uint16_t diagnostic_poll_ticks = 55;
constexpr uint16_t reset_ticks = 150;
constexpr uint16_t abort_diagnostic_ticks = 200;
constexpr uint16_t abort_settle_ticks = 15;

uint16_t dac_io_base;  // 0 until the controller has been found
uint8_t dac_irq;
uint8_t interrupt_enable_found;

bool irq_mode;
VectorHook irq_hook;
bool line_was_masked;
bool cascade_was_masked;
ENTRY_STACK uint8_t irq_stack[256];

volatile bool dac_irq_done;
bool dac_not_answering;  // a command of this step has timed out
bool dac_command_done = true;
bool dac_diag_entered;
bool dac_diag_active;

uint8_t read(Register offset) { return inb(dac_io_base + offset); }
void write(Register offset, uint8_t value) { outb(dac_io_base + offset, value); }

void write_number(Register first, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) outb(dac_io_base + first + i, value >> 8 * i);
}

bool status_ready() { return read(system_doorbell) & sdb_status_ready; }
bool mailbox_busy() { return read(local_doorbell) & ldb_new_command; }

void acknowledge_status() {
    write(local_doorbell, ldb_status_taken);
    write(system_doorbell, sdb_status_ready);
    dac_command_done = true;
    dac_diag_active = false;
}

void acknowledge_stale_status() {
    if (status_ready()) acknowledge_status();
}

// The line may be shared with another device, and a request may be spurious: only the doorbell says that
// the controller has posted a status. Any other interrupt goes on to the line's previous handler.
FarPtr on_interrupt(FarPtr) {
    if (!status_ready()) return irq_hook.previous();
    write(system_doorbell, sdb_status_ready);
    acknowledge_irq(dac_irq);
    dac_irq_done = true;
    return end_of_interrupt();
}

void dac_irq_mode_on() {
    dac_irq_done = false;
    disable_interrupts();
    // DOS enables interrupts and may abort the run, so the line is shut and its state noted beforehand.
    line_was_masked = set_irq_masked(dac_irq, true);
    cascade_was_masked = false;
    irq_mode = true;
    irq_hook.hook(irq_vector(dac_irq), far_entry<on_interrupt, irq_stack>());
    set_irq_masked(dac_irq, false);
    cascade_was_masked = dac_irq >= 8 && set_irq_masked(cascade_irq, false);
    enable_interrupts();
    dac_interrupts_enable();
}

void dac_irq_mode_off() {
    write(interrupt_enable, 0);
    disable_interrupts();
    set_irq_masked(dac_irq, line_was_masked);
    if (cascade_was_masked) set_irq_masked(cascade_irq, true);
    irq_hook.unhook();
    irq_mode = false;
    enable_interrupts();
}

void mailbox_pause() {
    for (int count = mailbox_pause_counts; count > 0; --count) asm volatile("");
}

void write_parameters(const DacCommand& command) {
    if (command.type == CommandType::diagnostic) {
        write(mailbox_diag_code, command.diag_code);
        write(mailbox_diag_param, diag_param);
        write(mailbox_channel, command.channel);
    } else if (command.type == CommandType::flash) {
        write_number(mailbox_flash_offset, command.flash_offset, 4);
        write_number(mailbox_count, command.count, 2);
    }
    if (command.buffer) write_number(mailbox_buffer, command.buffer.linear(), 4);
}

// A stale status goes before the interrupt comes on, or it would pass for this command's completion. A
// doorbell that stays set would let any interrupt on the line pass for one, so it fails like a busy mailbox.
bool dac_send_command(const DacCommand& command) {
    if (dac_not_answering) return false;
    acknowledge_stale_status();
    if (status_ready()) {
        report(failure::mailbox_busy, sdb_status_ready, dac_io_base + system_doorbell);
        return false;
    }
    if (mailbox_busy()) {
        report(failure::mailbox_busy, ldb_new_command, dac_io_base + local_doorbell);
        return false;
    }
    dac_command_done = false;
    dac_diag_active = command.type == CommandType::diagnostic;
    if (!dac_diag_active) dac_irq_mode_on();

    write_parameters(command);
    mailbox_pause();
    write(mailbox_id, command.id);
    mailbox_pause();
    write(mailbox_opcode, command.opcode);
    mailbox_pause();
    write(local_doorbell, ldb_new_command);
    // Not earlier: with BREAK=ON, DOS can abort the run while it sets the vector.
    if (command.type == CommandType::diag_mode) dac_diag_entered = command.id == enter_command.id;
    return true;
}

// The flag is looked at with interrupts off, so that the interrupt cannot slip in before the sleep.
bool sleep_until_interrupted() {
    disable_interrupts();
    if (!dac_irq_done) pause_for_interrupt();
    enable_interrupts();
    return dac_irq_done;
}

void report_timeout(const DacCommand& command) {
    dac_print_subtest();
    kolmu_print(MSG_ERROR, "COMMAND TIMEOUT EXPIRED Waiting For Completion \n");
    if (dac_record_mode) return;
    report(failure::command_timeout, read(status_high), read(status_low), status_ready(), command.opcode,
           read(status_id));
}

bool take_status(const DacCommand& command) {
    const uint8_t id = read(status_id);
    if (id != command.id) {
        report(failure::wrong_identifier, command.id, id);
        return false;
    }
    const uint16_t status = read(status_low) | read(status_high) << 8;
    acknowledge_status();
    if (status == status_unknown_command) {
        kolmu_print(MSG_PROGRESS, "The Controller did not recognize the last command %x,cmd id %x,type %x \n",
                    command.opcode, command.id, command.type);
    }
    return status == status_good || status == status_also_good;
}

bool dac_wait_command(const DacCommand& command) {
    const uint8_t first_sdb = read(system_doorbell);
    const uint8_t first_ldb = read(local_doorbell);
    const bool completed = poll_until(Timeout(command_seconds), sleep_until_interrupted);
    dac_irq_mode_off();
    if (!completed) {
        report_timeout(command);
        acknowledge_status();
        // Every further command would wait as long again.
        dac_not_answering = true;
        return false;
    }
    return take_status(command) && poll_until(Tries(mailbox_release_tries), [&] {
               if (!mailbox_busy()) return true;
               kolmu_print(MSG_PROGRESS, "LDB REG = %x initial local %x\n", read(local_doorbell), first_ldb);
               kolmu_print(MSG_PROGRESS, "SDB REG = %x initial system %x \n", read(system_doorbell),
                           first_sdb);
               return false;
           });
}

bool poll_diagnostic(const Timeout& limit) {
    const bool ready = status_ready();
    kolmu_delay_within(diagnostic_poll_ticks, limit);
    kolmu_print(MSG_DETAIL, ".");
    return ready;
}

// A diagnostic that passes answers with its code in the high status byte and 0 in the low one.
bool dac_wait_diagnostic(uint8_t code) {
    const Timeout limit(command_seconds);
    const bool completed = poll_until(limit, [&] { return poll_diagnostic(limit); }) || status_ready();
    const uint8_t low = read(status_low);
    const uint8_t high = read(status_high);
    acknowledge_status();
    if (!completed) {
        dac_print_subtest();
        kolmu_print(MSG_ERROR, failure::diagnostic_timeout.lines);
        kolmu_print(MSG_PROGRESS, "STATUS = status %x test %x complete = %x \n", low, high, completed);
        dac_report_error(failure::diagnostic_timeout);
        return false;
    }
    kolmu_print(MSG_PROGRESS, "\n");
    const uint16_t actual = low << 8 | high;
    if (actual != code) report(failure::diagnostic, code, code, actual);
    return actual == code;
}

bool switch_diag_mode(const DacCommand& command, const Failure& failure, uint16_t pause_ticks = 0) {
    if (dac_run_command(command, pause_ticks)) return true;
    report(failure, DAC_CMD_DIAG_MODE);
    return false;
}

// The first register that does not hold the pattern, as a port; 0 when all do.
uint16_t find_bad_register(uint8_t pattern) {
    const InterruptsOff interrupts_off;
    for (uint16_t port = dac_io_base; port <= dac_io_base + status_low; ++port) {
        outb(port, pattern);
        if (inb(port) != pattern) return port;
    }
    return 0;
}

TestResult walk_registers(uint8_t background, const Failure& failure) {
    // The ninth pass is the background alone.
    for (int bit = 0; bit <= 8; ++bit) {
        const uint8_t pattern = background ^ 1 << bit;
        if (const uint16_t port = find_bad_register(pattern)) return report(failure, port, pattern);
    }
    return test_passed;
}

// The firmware takes no other command while a diagnostic runs, and may still write to our buffer.
bool see_out_diagnostic() {
    if (!status_ready()) kolmu_delay(abort_diagnostic_ticks);
    const auto finished = [] {
        pause_for_interrupt();
        return status_ready();
    };
    if (poll_until(Timeout(command_seconds), finished)) return true;
    kolmu_print(MSG_ERROR, "FAILURE DURING Clean_up (local) \n");
    kolmu_report_error(test_number);
    kolmu_print(MSG_ERROR, "STATUS = LSB regE%x MSB regF%x complete = %x \n", read(status_low),
                read(status_high), read(system_doorbell));
    acknowledge_status();
    return false;
}

void adopt_io_base(uint16_t io_base) {
    if (io_base == dac_io_base) return;
    dac_io_base = io_base;
    interrupt_enable_found = read(interrupt_enable) & 1;
    at_exit([] { write(interrupt_enable, interrupt_enable_found); });
}

}  // namespace

void dac_start_step() { dac_not_answering = false; }

bool dac_controller_answers() { return !dac_not_answering; }

bool dac_locate(uint16_t device_id) {
    dac_device_id = device_id;
    auto location = aic78_pci_find_device(dac_vendor_id, dac_device_id, 0);
    if (!location) location = aic78_pci_find_device(dac_vendor_id, dac_device_id = dac_second_device_id, 0);
    if (!location) return false;
    dac_location = *location;

    const auto io_base = read_io_base(dac_location);
    if (!io_base) {
        report(failure::no_io_base);
        return false;
    }
    trace_progress("IO_BASE = %x \n", *io_base);

    // Line 0 is the timer's; the BIOS leaves 0 or FFh in a device that it has given no line.
    dac_irq = aic78_pci_read_byte(dac_location, pci_interrupt_line_register).value_or(timer_irq);
    if (dac_irq == timer_irq || dac_irq > highest_irq) {
        report(failure::no_irq);
        return false;
    }
    trace_progress("INTERRUPT = %x\n", dac_irq);
    adopt_io_base(*io_base);
    return true;
}

bool dac_run_command(const DacCommand& command, uint16_t pause_ticks) {
    if (!dac_send_command(command)) return false;
    if (pause_ticks) kolmu_delay(pause_ticks);
    return dac_wait_command(command);
}

bool dac_fetch(uint8_t opcode, uint8_t id, void* buffer) {
    return dac_run_command({CommandType::data, opcode, id, to_far(buffer)});
}

bool dac_run_diagnostic(const DacCommand& command) {
    return dac_send_command(command) && dac_wait_diagnostic(command.diag_code);
}

bool dac_enter_diag_mode() { return switch_diag_mode(enter_command, failure::enter_diag_mode); }
bool dac_leave_diag_mode() { return switch_diag_mode(leave_command, failure::leave_diag_mode); }

TestResult dac_test_registers() {
    if (walk_registers(0x00, failure::register_ones) != test_passed) return test_failed;
    return walk_registers(0xFF, failure::register_zeros);
}

void dac_interrupts_enable() {
    if (dac_io_base != 0) write(interrupt_enable, 1);
}

bool dac_controller_reset() {
    kolmu_print(MSG_PROGRESS, "***********Controller Reset************\n");
    for (int attempt = 0; attempt < 2; ++attempt) {
        write(local_doorbell, ldb_reset);
        kolmu_delay(reset_ticks);
        if (!(read(local_doorbell) & ldb_reset)) return true;
    }
    return false;
}

void dac_abandon_interrupt() {
    if (!irq_mode) return;
    dac_irq_mode_off();
    const InterruptsOff interrupts_off;
    acknowledge_irq(dac_irq);
}

bool dac_return_to_idle() {
    if (dac_io_base == 0) return true;
    if (dac_diag_active && !see_out_diagnostic()) return false;
    kolmu_delay(abort_settle_ticks);
    // The handler clears the system doorbell, so an interrupted command's status may wait unannounced.
    if (!dac_command_done || status_ready()) acknowledge_status();
    if (!dac_diag_entered) return true;

    if (read(local_doorbell) && read(system_doorbell)) kolmu_delay(abort_settle_ticks);
    kolmu_print(MSG_PROGRESS, "Waiting on the Controller to EXIT Diagnostics Mode\n");
    return switch_diag_mode(leave_command, failure::stuck_in_diag_mode, abort_settle_ticks);
}

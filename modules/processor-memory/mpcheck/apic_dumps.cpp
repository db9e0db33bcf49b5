/*
 * Prints APIC registers as labelled hex lines. The I/O APICs are read directly, while a local APIC
 * is shown in one of three ways: read by the caller, read by the target processor into the shared
 * captured array, or fetched register by register with remote reads. Two tables fix the registers,
 * their order and their labels.
 */
#include "modules/processor-memory/mpcheck/apic_dumps.h"

#include "modules/processor-memory/mpcheck/commands.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "modules/processor-memory/mpcheck/wake_up.h"

namespace {

struct DumpLine {
    Apic name;
    const char* label;
};

// The order here is also the layout of captured, so capture_local_apic and print_captured must
// both walk this table from the start.
constexpr DumpLine local_lines[] = {
    {Apic::id, "ID REG"},
    {Apic::task_priority, "TASK PRI REG"},
    {Apic::remote_read, "APIC_REMOTE_REG"},
    {Apic::logical_destination, "APIC_LOG_D_REG"},
    {Apic::destination_format, "APIC_DEST_REG"},
    {Apic::spurious_vector, "APIC_ENABLE_REG"},
    {Apic::error_status, "APIC_STATUS_REG"},
    {Apic::command_low, "APIC_ICR_REG"},
    {Apic::command_high, "APIC_ICR_REG1"},
    {Apic::lint0, "APIC_LINT0_REG"},
    {Apic::lint1, "APIC_LINT1_REG"},
    {Apic::error_entry, "APIC_LINT2_REG"},
};

constexpr DumpLine remote_lines[] = {
    {Apic::id, "ID REG"},
    {Apic::version, "VERSION REG"},
    {Apic::task_priority, "TASK PRI REG"},
    {Apic::remote_read, "REMOTE REG"},
    {Apic::logical_destination, "LOG DEST.REG"},
    {Apic::destination_format, "DEST FORMAT REG"},
    {Apic::spurious_vector, "ENABLE REG"},
    {Apic::error_status, "STATUS REG"},
    {Apic::command_low, "ICR REG 0-31"},
    {Apic::command_high, "ICR 32-63 REG"},
    {Apic::lint0, "LINT0 REG"},
    {Apic::lint1, "LINT1 REG"},
    {Apic::error_entry, "LINT2 REG"},
};

// Slot i holds the register of local_lines[i]. The array has one set of values, so a new capture
// replaces the one before, whichever processor made it.
uint32_t captured[std::size(local_lines)];

void print_register(const char* label, uint32_t value) {
    kolmu_print(MSG_PROGRESS, "%s = %8.8lx\n", label, value);
}

TestResult print_captured() {
    for (size_t i = 0; i < std::size(captured); ++i) print_register(local_lines[i].label, captured[i]);
    return test_passed;
}

TestResult io_apic_dump(const IoApic& io_apic) {
    print_register("ID", io_apic.read(IoApic::id_register));
    print_register("Version", io_apic.read(IoApic::version_register));
    for (uint8_t line = 0; line < IoApic::entry_count; ++line) {
        kolmu_print(MSG_PROGRESS, "RDIR REG  %x = %8.8lx", line, io_apic.read(IoApic::entry_high(line)));
        kolmu_print(MSG_PROGRESS, " %8.8lx\n", io_apic.read(IoApic::entry_low(line)));
    }
    return test_passed;
}

}  // namespace

TestResult first_io_apic_dump() { return io_apic_dump(first_io_apic); }

TestResult second_io_apic_dump() {
    return second_io_apic.address ? io_apic_dump(second_io_apic) : report_error(Error::no_second_io_apic);
}

void capture_local_apic() {
    uint32_t* value = captured;
    for (const DumpLine& line : local_lines) {
        *value++ = apic_read(line.name);
        // The error status is written just after it has been read, so the dump shows the value
        // from before the write. Taking a dump therefore affects this register.
        if (line.name == Apic::error_status) apic_write(Apic::error_status, 0);
    }
}

TestResult local_apic_dump() {
    capture_local_apic();
    return print_captured();
}

TestResult target_apic_dump() {
    start_command(Command::capture_apic_registers);
    // If the command does not pass, captured may still hold an earlier capture, so an error is
    // reported instead of printing it.
    return command_passes() ? print_captured() : report_error(Error::target_did_not_dump);
}

TestResult remote_apic_dump() {
    require_listed_target();
    // Each register costs a command of its own and the default delay of apic_remote_read. Nothing
    // goes through captured here.
    for (const DumpLine& line : remote_lines)
        print_register(line.label, apic_remote_read(target_apic, line.name));
    return test_passed;
}

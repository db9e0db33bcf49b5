/*
 * Reaches the memory-mapped registers of the local APIC and the I/O APICs by single dword
 * accesses, and builds interrupt sending, remote reads and LINT routing on them. The base
 * addresses are globals that must be set before any call, and the processor must already be able
 * to address that area from real mode.
 */
#include "modules/processor-memory/mpcheck/apic.h"

#include <bit>

#include "modules/processor-memory/mpcheck/big_real.h"
#include "modules/processor-memory/mpcheck/board.h"

uint32_t local_apic_address;
IoApic first_io_apic, second_io_apic;

namespace {

constexpr uint32_t io_apic_data = 0x10;
constexpr uint32_t command_remote_read = 0x300;
constexpr uint32_t entry_external_interrupt = 0x700;
constexpr uint32_t entry_level_nmi = 0x8400;

uint32_t address_of(Apic name) { return local_apic_address + static_cast<uint16_t>(name); }

uint32_t read_register(uint32_t address) {
    disable_interrupts();
    const uint32_t value = mp_read_dword(address);
    enable_interrupts();
    return value;
}

void write_register(uint32_t address, uint32_t value) {
    disable_interrupts();
    mp_write_dword(address, value);
    enable_interrupts();
}

}  // namespace

uint32_t IoApic::read(uint8_t index) const {
    // The first write selects a register; the data window 0x10 bytes further up then shows that
    // register, so the index must go first.
    write_register(address, index);
    return read_register(address + io_apic_data);
}

void IoApic::write(uint8_t index, uint32_t value) const {
    write_register(address, index);
    write_register(address + io_apic_data, value);
}

uint32_t apic_read(Apic name) { return read_register(address_of(name)); }

void apic_write(Apic name, uint32_t value) { write_register(address_of(name), value); }

void apic_end_of_interrupt() { mp_write_dword(address_of(Apic::end_of_interrupt), 1); }

void apic_send(uint8_t apic_id, uint32_t command) {
    // The write to the low half sends the command, so the destination must already stand in the
    // high half.
    apic_write(Apic::command_high, id_field(apic_id));
    apic_write(Apic::command_low, command);
}

uint32_t apic_remote_read(uint8_t apic_id, Apic name, uint32_t delay) {
    // The command carries the register's number, its offset divided by 16: version at 0x030 makes
    // 0x303.
    apic_send(apic_id, command_remote_read + static_cast<uint16_t>(name) / 16);
    pit_delay(delay);
    return apic_read(Apic::remote_read);
}

void mask_local_interrupts() {
    apic_write(Apic::lint0, entry_masked);
    apic_write(Apic::lint1, entry_masked);
    apic_write(Apic::error_entry, entry_masked);
}

void connect_local_interrupts() {
    apic_write(Apic::lint0, entry_external_interrupt);
    apic_write(Apic::lint1, entry_level_nmi);
    apic_write(Apic::error_entry, entry_masked);
}

void set_virtual_wire() {
    // With entry 0 masked, the interrupt controller's signal no longer also arrives through the
    // I/O APIC.
    first_io_apic.write(IoApic::entry_low(0), entry_masked);
    connect_local_interrupts();
}

RegisterCheck walk_destination_format(int rotation) {
    const uint32_t saved = apic_read(Apic::destination_format);
    // The register accessors turn the interrupt flag back on, so it is the interrupt controller's
    // mask that keeps its lines quiet while the register holds test values.
    mask_irqs();
    RegisterCheck check = {};
    for (int step = 0; step < 32 && check.passed(); ++step) {
        // With a rotation of 3, step 2 sets bit 6 and step 11 wraps from 33 to bit 1. A mismatch
        // ends the loop with the failing pair still in check.
        check.written = std::rotl(uint32_t{1}, step * rotation);
        apic_write(Apic::destination_format, check.written);
        check.read = apic_read(Apic::destination_format);
    }
    apic_write(Apic::destination_format, saved);
    unmask_irqs();
    return check;
}

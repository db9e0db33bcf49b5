// The local APIC of whichever processor is calling, and the I/O APICs.
#pragma once

#include <stdint.h>

// Offsets from the local APIC's base.
enum class Apic : uint16_t {
    id = 0x020,
    version = 0x030,
    task_priority = 0x080,
    end_of_interrupt = 0x0B0,
    remote_read = 0x0C0,
    logical_destination = 0x0D0,
    destination_format = 0x0E0,
    spurious_vector = 0x0F0,
    error_status = 0x280,
    command_low = 0x300,
    command_high = 0x310,
    lint0 = 0x350,
    lint1 = 0x360,
    error_entry = 0x370,
};

constexpr uint32_t apic_enabled = 0x100;    // in the spurious vector register
constexpr uint32_t entry_masked = 0x10000;  // in a local or a redirection entry
constexpr uint32_t accept_no_interrupt = 0xFF;
constexpr uint32_t accept_all_interrupts = 0x00;

// Values of the command register. That of a fixed interrupt is its vector alone.
constexpr uint32_t command_init_assert = 0xC500;
constexpr uint32_t command_init_deassert = 0x8500;
constexpr uint32_t command_startup = 0x600;  // plus the number of the page to start at

// The chipset decodes APIC registers only in this area, so an address outside it would be memory or ROM. A
// local APIC starts on a page, an I/O APIC on a kilobyte.
constexpr bool is_apic_area(uint32_t address) { return address >= 0xFEC00000 && address < 0xFF000000; }
constexpr bool is_local_apic_address(uint32_t address) {
    return is_apic_area(address) && address % 0x1000 == 0;
}
constexpr bool is_io_apic_address(uint32_t address) { return is_apic_area(address) && address % 0x400 == 0; }

// An APIC ID as the ID, command and redirection registers hold it.
constexpr uint32_t id_field(uint8_t apic_id) { return uint32_t{apic_id} << 24; }

struct IoApic {
    static constexpr uint8_t id_register = 0x00;
    static constexpr uint8_t version_register = 0x01;
    static constexpr uint8_t entry_count = 16;
    static constexpr uint8_t entry_low(uint8_t line) { return 0x10 + 2 * line; }
    static constexpr uint8_t entry_high(uint8_t line) { return 0x11 + 2 * line; }

    uint32_t address;  // 0: not fitted

    uint32_t read(uint8_t index) const;
    void write(uint8_t index, uint32_t value) const;
};

// The MP table's reader sets these.
extern uint32_t local_apic_address;
extern IoApic first_io_apic, second_io_apic;

// Like the I/O APIC's accessors, these leave interrupts enabled.
uint32_t apic_read(Apic name);
void apic_write(Apic name, uint32_t value);

// Leaves the interrupt flag alone, so that handlers can use it.
void apic_end_of_interrupt();

void apic_send(uint8_t apic_id, uint32_t command);

// Another processor's register, fetched over the APIC bus and given `delay` to arrive.
uint32_t apic_remote_read(uint8_t apic_id, Apic name, uint32_t delay = 10);

// Cuts the caller off from the interrupt controller and the NMI, and connects it again.
void mask_local_interrupts();
void connect_local_interrupts();

// Routes the interrupt controller to the caller's LINT0 and to nobody else.
void set_virtual_wire();

struct RegisterCheck {
    uint32_t written;
    uint32_t read;

    bool passed() const { return written == read; }
};

// Walks a one through the destination format register, from bit 0 in steps of `rotation`, up to a mismatch.
RegisterCheck walk_destination_format(int rotation);

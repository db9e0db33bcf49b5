/*
 * Decodes the port's lines in respond, which moves the wake-up sequence on when the data changes.
 * While awake, a strobe executes a command: first an address, then a mode. FFh ends the commands,
 * and only then do control changes drive transfer, with cycle_ carrying the register and the kind
 * of transfer from one step to the next. In EPP mode, epp_write and epp_read reach the same
 * registers without a strobe.
 */
#include "sim/devices/active_plug.h"

#include <utility>

namespace sim {
namespace {

constexpr uint8_t wake_up[] = {0xAA, 0x55, 0x00, 0xFF, 0x87, 0x78};
constexpr size_t awake = std::size(wake_up);

// As the port's control register shows them.
constexpr uint8_t strobe = 0x01;
constexpr uint8_t init = 0x04;

constexpr uint8_t nibble_mode = 0x00;
constexpr uint8_t epp_mode = 0x20;
constexpr uint8_t ecp_mode = 0xD0;
constexpr uint8_t byte_mode = 0xE0;
constexpr uint8_t deselect = 0x30;
constexpr uint8_t enable_interrupt = 0x48;

constexpr uint8_t index_bits = 0x1F;
constexpr uint8_t nibble_read = 0x00;
constexpr uint8_t data_line_read = 0x20;
constexpr uint8_t status_line_read = 0x40;
constexpr uint8_t register_write = 0x60;
constexpr uint8_t epp_writing = 0x40;

constexpr uint8_t setup_register = 8;
constexpr uint8_t interrupt_on_ack = 0x20;
constexpr uint8_t id_register = 11;

}  // namespace

Pins ActivePlug::respond(Pins from_port) {
    const uint8_t data_before = std::exchange(data_, data_pins.decode(from_port));
    const uint8_t control_before = std::exchange(control_, control_pins.decode(from_port));
    if (data_ != data_before) follow_wake_up();
    if (wake_up_step_ == awake) {
        if (control_ & ~control_before & strobe) execute(data_);
    } else if (selected() && control_ != control_before) {
        transfer(control_before);
    }
    return driven();
}

// FFh ends the commands. Any change of the data lines outside a strobe also ends the last reply.
void ActivePlug::follow_wake_up() {
    if (!(control_ & strobe)) reply_ = all_pins_high;
    if (wake_up_step_ != awake) {
        // A wrong byte restarts the match, but AAh counts as a new first byte: AAh, 55h, AAh
        // leaves the step at 1, not 0.
        wake_up_step_ = data_ == wake_up[wake_up_step_] ? wake_up_step_ + 1 : data_ == wake_up[0];
    } else if (data_ == 0xFF) {
        wake_up_step_ = 0;
        pulsing_ack_ = false;
    }
}

void ActivePlug::execute(uint8_t command) {
    if (command == deselect) {
        mode_.reset();
        has_address_ = false;
    } else if (command == enable_interrupt) {
        pulsing_ack_ = registers_[setup_register] & interrupt_on_ack;
    } else if (!has_address_) {
        // The address must be checked before the modes, as 00h is both: the first 00h is address 0
        // and the second picks nibble mode.
        has_address_ = command < 8 && acknowledges_address;
    } else if (command == nibble_mode || command == byte_mode || command == epp_mode || command == ecp_mode) {
        if (accepts_modes) mode_ = command;
    }
}

void ActivePlug::transfer(uint8_t control_before) {
    const bool strobed = control_ & strobe;
    // The byte on the data lines as strobe goes active names the transfer: 68h writes register 8,
    // with the value taken when strobe goes off.
    if (strobed && !(control_before & strobe)) cycle_ = data_;
    const uint8_t kind = cycle_ & ~index_bits;
    const uint8_t value = addressed_register();
    reply_ = all_pins_high;
    if (kind == register_write && !strobed) registers_[cycle_ & index_bits] = data_;
    // The ID C3h arrives as 3 while strobed and then as C, in the upper four status bits.
    if (kind == nibble_read && mode_ == nibble_mode)
        reply_ = status_pins.encode(strobed ? value << 4 : value);
    if (mode_ != byte_mode) return;
    // Status bits 3 to 7 carry value bits 0 to 4, and control bits 1 to 3 carry value bits 5 to 7.
    if (kind == status_line_read && !strobed)
        reply_ = status_pins.encode(value << 3) & control_pins.encode(value >> 4 & 0x0E);
    if (kind == data_line_read && strobed && (control_ & init)) reply_ = data_pins.encode(value);
}

uint8_t ActivePlug::addressed_register() const {
    const uint8_t index = cycle_ & index_bits;
    return index == id_register ? 0xC3 : registers_[index];
}

Pins ActivePlug::driven() const {
    switch (wake_up_step_) {
        case awake - 2: return status_pins.encode(0xB8);
        case awake - 1: return status_pins.encode(0x58);
        case awake:
            return status_pins.encode(0xB0 | (acknowledges_address && !pulsing_ack_) << 6 | selected() << 3);
        default: return reply_;
    }
}

void ActivePlug::epp_write(bool address, uint8_t value) {
    if (mode_ != epp_mode) return;
    if (address) {
        cycle_ = value;
    } else if (cycle_ & epp_writing) {
        registers_[cycle_ & index_bits] = value;
    }
}

uint8_t ActivePlug::epp_read() {
    return mode_ == epp_mode && !(cycle_ & epp_writing) ? addressed_register() : 0xFF;
}

}  // namespace sim

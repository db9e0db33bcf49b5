/*
 * Turns register accesses at 378h into levels on the connector's pins, and the levels back into
 * register values. A write stores the data or control byte. update_pins then combines what the
 * port drives with what the plug answers, and reads decode the levels that result. A rising edge
 * on the acknowledge pin can raise IRQ 7.
 */
#include "sim/devices/parallel_port.h"

#include "sim/bios/system_bios.h"

namespace sim {
namespace {

constexpr uint16_t base = 0x378;
constexpr int irq = 7;

enum Offset { data, status, control, epp_address, epp_data, register_count };

constexpr uint8_t interrupt_enable = 0x10;
constexpr uint8_t data_input = 0x20;
constexpr Pins ack_pin = connector_pin(10);

}  // namespace

// A pin goes low when its bit, after inversion, is 0. Control value 05h gives 05h ^ 0Bh = 0Eh, so
// only bit 0 is clear and only pin 1 is pulled low.
Pins PinGroup::encode(uint8_t value) const {
    Pins pins = all_pins_high;
    for (int bit = 0; bit < 8; ++bit) {
        if (pin_of_bit[bit] && !((value ^ inverted) >> bit & 1)) pins &= ~connector_pin(pin_of_bit[bit]);
    }
    return pins;
}

uint8_t PinGroup::decode(Pins pins) const {
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (pin_of_bit[bit] && (pins & connector_pin(pin_of_bit[bit]))) value |= 1 << bit;
    }
    return value ^ inverted;
}

Pins PassivePlug::respond(Pins from_port) {
    Pins driven = all_pins_high;
    for (const auto& [output, input] : wires) {
        if (!(from_port & connector_pin(output))) driven &= ~connector_pin(input);
    }
    return driven;
}

ParallelPort::ParallelPort(Board& board) : pic_(board.get<Pic>()) {
    board.ports.map(
        base, register_count, [this](uint16_t offset) { return read(offset); },
        [this](uint16_t offset, uint8_t value) { write(offset, value); });
    constexpr uint32_t equipment = SystemBios::data_area + 0x10;
    board.memory.write16(SystemBios::data_area + 0x08, base);
    board.memory.write16(equipment, board.memory.read16(equipment) | 1 << 14);
}

bool ParallelPort::data_is_input() const { return (control_ & data_input) && mode() != Mode::standard; }

uint8_t ParallelPort::read(uint16_t offset) {
    if (bus_floats) return last_written_;
    // The plug is asked again on reads too, so a plug whose answer changes by itself is seen, and
    // a read can also raise the interrupt.
    update_pins();
    switch (offset) {
        case data: return data_is_input() ? data_pins.decode(levels_) & ~incoming_bits_stuck_low : data_;
        case status: return status_pins.decode(levels_) | 0x07;
        case control: return control_pins.decode(levels_) | (control_ & 0x30) | 0xC0;
        default: return plug && mode() == Mode::epp ? plug->epp_read() & ~incoming_bits_stuck_low : 0xFF;
    }
}

void ParallelPort::write(uint16_t offset, uint8_t value) {
    last_written_ = value;
    if (offset == data) data_ = value & ~data_bits_stuck_low;
    if (offset == control) control_ = value & ~control_bits_stuck_low;
    if (offset >= epp_address && plug && mode() == Mode::epp) plug->epp_write(offset == epp_address, value);
    update_pins();
}

void ParallelPort::update_pins() {
    const Pins before = levels_;
    levels_ = control_pins.encode(control_) & (data_is_input() ? all_pins_high : data_pins.encode(data_));
    // An open pin looks high to the plug, and the plug's answer on it is forced high, so neither
    // end sees the other there.
    if (plug) levels_ &= plug->respond(levels_ | open_pins) | open_pins;
    // For a floating pin the old level is ANDed in, so it can fall but not rise again.
    levels_ &= before | ~floating_pins;
    if ((levels_ & ~before & ack_pin) && (control_ & interrupt_enable) && interrupt_connected)
        pic_.pulse(irq);
}

void ParallelPort::record_state(MachineState& state) const {
    state["parallel port interrupt enable and direction"] = control_ & (interrupt_enable | data_input);
}

}  // namespace sim

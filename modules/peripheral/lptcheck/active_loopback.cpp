/*
 * Drives the active loopback plug through the parallel port's registers. A wake-up sequence on the
 * data lines must be answered on the status lines before the plug takes an address, a mode code or
 * a command as a strobed byte. An unselected plug is given its address by loopback_ready, then
 * loopback_enter_mode selects it, and after that loopback_write and loopback_read run the transfer
 * cycles of that mode.
 */
#include "modules/peripheral/lptcheck/active_loopback.h"

#include <initializer_list>
#include <optional>

#include "runtime/poll.h"

namespace {

constexpr uint8_t data_idle = 0xFF;

// What the device shows on the upper status lines during the wake-up sequence.
constexpr uint8_t handshake_lines = 0xF0;
constexpr uint8_t first_handshake = 0xB0;
constexpr uint8_t second_handshake = 0x50;
constexpr uint8_t reply_present = 0xB0;
constexpr uint8_t reply_selected = status_error;

// Every address is offered once before we give up.
constexpr uint32_t address_count = 256;

// Indexed by the value of PortMode, so the order must follow that enumeration.
constexpr uint8_t mode_codes[] = {0x00, 0xE0, 0xE0, 0x20, 0xD0};

// Added to a register's index, they say what kind of transfer follows.
constexpr uint8_t bidirectional_read_cycle = 0x20;
constexpr uint8_t unidirectional_read_cycle = 0x40;
constexpr uint8_t write_cycle = 0x60;
constexpr uint8_t epp_write_cycle = 0x40;

// No printer acts on this: the data lines change without a strobe.
std::optional<uint8_t> identify() {
    write_data(data_idle);
    write_control(control_pins_high);
    for (const uint8_t byte : {0xAA, 0x55, 0x00, 0xFF}) write_data(byte);
    if ((read_status() & handshake_lines) != first_handshake) return {};
    write_data(0x87);
    if ((read_status() & handshake_lines) != second_handshake) return {};
    write_data(0x78);
    const uint8_t reply = read_status();
    if ((reply & reply_present) != reply_present) return {};
    return reply;
}

// Fails both for a silent device and for one that is already selected.
bool identify_unselected() {
    const std::optional<uint8_t> reply = identify();
    return reply && !(*reply & reply_selected);
}

// The value is on the lines before the strobe begins and stays there after it ends, so callers set
// the lines back to idle when they are done.
void strobe_byte(uint8_t value) {
    write_data(value);
    write_control(control_pins_high | control_strobe);
    write_control(control_pins_high);
}

// Leaves the strobe active. The caller has to finish the cycle by writing control_pins_high.
void begin_cycle(uint8_t address) {
    write_data(address);
    write_control(control_strobe);
}

// Both halves arrive on the upper four status lines, the low half first: a status of 0x30 and then
// 0xC0 gives 0xC3.
uint8_t read_nibbles(uint8_t index) {
    write_data(index);
    write_control(control_strobe | control_autofd);
    const uint8_t low = read_status() >> 4;
    write_control(control_pins_high);
    return (read_status() & 0xF0) | low;
}

// Five bits come on the status lines and three on the open-collector control lines.
uint8_t read_unidirectional(uint8_t index) {
    begin_cycle(unidirectional_read_cycle + index);
    // The control outputs must be high before they are read, because the device can only pull an
    // open-collector line low.
    write_control(control_pins_high);
    const uint8_t high = lpt_read(LptRegister::control) & (control_autofd | control_init | control_slctin);
    const uint8_t low = read_status() >> 3;
    write_data(data_idle);
    // The control bits move up to bits 5 to 7, above the five from the status lines. Control bits
    // 0x0A and status bits giving 0x03 make 0xA3.
    return high << 4 | low;
}

uint8_t read_bidirectional(uint8_t index) {
    begin_cycle(bidirectional_read_cycle + index);
    // Turns the data lines into inputs before the read, so that the port does not drive them
    // against the device.
    write_control(control_data_input | control_init | control_strobe);
    const uint8_t value = lpt_read(LptRegister::data);
    write_control(control_pins_high);
    return value;
}

uint8_t read_epp(uint8_t index) {
    lpt_write(LptRegister::epp_address, index);
    return lpt_read(LptRegister::epp_data);
}

}  // namespace

bool loopback_present() { return identify().has_value(); }

bool loopback_ready() {
    if (!identify_unselected()) return false;
    uint8_t address = 0;
    const bool acknowledged = poll_until(Tries(address_count), [&] {
        // ACK is sampled before the next address goes out, so it answers the addresses offered so
        // far.
        const bool ack = read_status() & status_ack;
        strobe_byte(address++);
        return ack;
    });
    write_data(data_idle);
    return acknowledged;
}

bool loopback_enter_mode(PortMode mode) {
    if (!identify_unselected()) return false;
    strobe_byte(mode_codes[static_cast<int>(mode)]);
    write_data(data_idle);
    // Run again for its effect on the status lines: it ends with its last byte still on the data
    // lines, so the reply can be read once more for the selected bit. The lines go idle only after
    // that.
    identify();
    const bool selected = read_status() & reply_selected;
    write_data(data_idle);
    return selected;
}

// Unlike the address and mode steps, this accepts a device that is already selected.
bool loopback_command(LoopbackCommand command) {
    if (!identify()) return false;
    strobe_byte(static_cast<uint8_t>(command));
    // Must come before the data lines go idle, since that ends the command and the device then
    // pulses ACK. The next wake-up writes the control lines without this bit.
    if (command == LoopbackCommand::enable_interrupt) write_control(control_pins_high | control_interrupt);
    write_data(data_idle);
    return true;
}

void loopback_write(PortMode mode, uint8_t index, uint8_t value) {
    if (mode == PortMode::epp) {
        // Reads pass the bare index in EPP mode, so the added bit is what marks a write.
        lpt_write(LptRegister::epp_address, epp_write_cycle + index);
        lpt_write(LptRegister::epp_data, value);
    } else {
        begin_cycle(write_cycle + index);
        // The strobe is still active from begin_cycle, so the value replaces the address within
        // the same cycle.
        write_data(value);
        write_control(control_pins_high);
    }
}

uint8_t loopback_read(PortMode mode, uint8_t index) {
    switch (mode) {
        case PortMode::nibble: return read_nibbles(index);
        case PortMode::unidirectional: return read_unidirectional(index);
        case PortMode::bidirectional: return read_bidirectional(index);
        default: return read_epp(index);
    }
}

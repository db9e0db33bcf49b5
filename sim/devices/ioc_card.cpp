/*
 * Simulates a memory-mapped card that a program commands through a mailbox byte. Writes land in
 * the window, and one to the mailbox also schedules the command for a millisecond later. The
 * command works on the window and the LEDs and leaves a single-byte result in the first data cell;
 * the busy bit is cleared last, so that the result is there once it drops.
 */
#include "sim/devices/ioc_card.h"

#include "build_settings.h"

namespace sim {
namespace {

constexpr char usual_identification[] = "FIXTURE ";

constexpr size_t channel_echo = 0x31;
constexpr size_t counter_enabled = 0x34;
constexpr size_t mailbox = 0x40;
constexpr size_t mailbox_data = 0x41;
constexpr size_t sample_buffer = 0x200;
constexpr size_t serial_blocks = 0x400;
constexpr size_t multiplexer = 0x42C;
constexpr uint8_t busy = 0x80;

// How many data bytes are logged along with the code; the last comparison yields 1 or 0.
size_t data_length(uint8_t command) {
    return command == 0x90 ? 3 : command == 0x86 || command == 0x8C ? 2 : command == 0x85 || command == 0x8B;
}

}  // namespace

IocCard::IocCard(Board& board, uint32_t address) : clock_(board.clock), leds_(board.get<IndicatorLeds>()) {
    put_text(0x00, usual_identification);
    put_text(0x09, "IOC 214Fixture card 1.0");
    board.memory.map(
        address, window.size(), [this](uint32_t offset, int) { return window[offset]; },
        [this](uint32_t offset, int, uint32_t value) { write(offset, value); });
}

void IocCard::put_text(size_t offset, std::string_view text) {
    std::ranges::copy(text, window.begin() + offset);
}

void IocCard::write(uint32_t offset, uint8_t value) {
    // Offsets below the serial blocks wrap round to a huge number and so fail the range check.
    const size_t serial_port = (offset - serial_blocks) / 8;
    // While the top bit of a port's register 3 is set, its first two registers are the divisor's
    // low and high bytes, and the window keeps its old contents.
    if (serial_port < serial_divisors.size() && offset % 8 < 2 && (window[offset | 3] & 0x80)) {
        uint16_t& divisor = serial_divisors[serial_port];
        divisor = offset % 8 ? (divisor & 0xFF) | value << 8 : (divisor & 0xFF00) | value;
        return;
    }
    window[offset] = value;
    // A command that hangs returns before anything is scheduled, so its busy bit stays set and it
    // is not logged.
    if (offset != mailbox || value == hangs_on) return;
    clock_.after(millisecond, [this, value] {
        commands.emplace_back(&window[mailbox], &window[mailbox_data + data_length(value)]);
        if (!ignores_commands) execute(value);
        window[mailbox] &= ~busy;
    });
}

// The converter's first input is the multiplexer's once that has been set.
int IocCard::channel() const {
    const int input = window[channel_echo] >> 3;
    // An echo of 18h is input 3 and so channel 4; an echo of 0 with the multiplexer at 1 is
    // channel 10.
    return input == 0 && window[multiplexer] != 0 ? 9 + window[multiplexer] : 1 + input;
}

void IocCard::execute(uint8_t command) {
    uint8_t& data = window[mailbox_data];
    switch (command) {
        case 0x81:
            window[counter_enabled] = 1;
            flashes_at_zero_ = leds_.disk.flashes;
            break;
        case 0x82: window[counter_enabled] = 0; break;
        case 0x83:
            // The flashes since command 81h, capped at 255 to fit the byte.
            data = window[counter_enabled] ? std::min(leds_.disk.flashes - flashes_at_zero_, 255u) : 0;
            break;
        // Bit 0 is low while the LED is lit.
        case 0x84: data = leds_.power.lit() ? 0x0E : 0x0F; break;
        case 0x85: window[channel_echo] = data; break;
        case 0x87: data = analog_input(channel(), 0); break;
        case 0x88:
            for (int i = 0, input = channel(); i < 512; ++i) {
                window[sample_buffer + 2 * i] = analog_input(input, i);
                window[sample_buffer + 2 * i + 1] = 0;
            }
            break;
        case 0x89: put_text(0x00, settings::ioc_manufacturing_text); break;
        case 0x8A: put_text(0x00, usual_identification); break;
    }
}

}  // namespace sim

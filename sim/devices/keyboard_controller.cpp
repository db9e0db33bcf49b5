/*
 * Answers port 64h with a status byte and port 60h with the last reply, and runs the commands
 * written to 64h through the `commands` table. A command may leave a handler in on_data, which the
 * next accepted write to either port removes.
 */
#include "sim/devices/keyboard_controller.h"

#include <utility>

namespace sim {
namespace {

constexpr uint16_t data_port = 0x60, command_port = 0x64;
constexpr uint8_t status_idle = 0x14, status_output_full = 0x01, status_input_full = 0x02;
constexpr uint8_t read_output_port = 0xD0, write_output_port = 0xD1;
constexpr uint8_t output_not_reset = 0x01, output_a20 = 0x02, output_idle = 0xDD;

}  // namespace

KeyboardController::KeyboardController(Board& board) {
    for (const uint16_t port : {data_port, command_port}) {
        board.ports.map(
            port, 1, [=, this](uint16_t) { return read(port); },
            [=, this](uint16_t, uint8_t value) { write(port, value); });
    }
    Memory& memory = board.memory;
    commands[read_output_port] = [this, &memory] {
        reply(output_idle | (memory.a20_open() ? output_a20 : 0));
    };
    commands[write_output_port] = [this, &memory] {
        on_data = [&memory](uint8_t value) {
            // Bit 0 low means reset, so FEh throws, while DFh opens A20 and DDh closes it.
            if (!(value & output_not_reset)) throw RunError("the keyboard controller reset the machine");
            memory.set_a20(value & output_a20);
        };
    };
}

void KeyboardController::reply(uint8_t value) {
    output_ = value;
    output_full_ = true;
}

uint8_t KeyboardController::read(uint16_t port) {
    if (port == command_port) {
        return status_idle | (output_full_ ? status_output_full : 0) | (stuck_busy ? status_input_full : 0);
    }
    // The byte itself stays, so a second read returns it again.
    output_full_ = false;
    return output_;
}

void KeyboardController::write(uint16_t port, uint8_t value) {
    if (stuck_busy) return;
    // Disarmed before it runs, so a handler can arm another, and a command byte cancels the wait
    // for data.
    const auto take_data = std::exchange(on_data, nullptr);
    if (port == data_port && take_data) take_data(value);
    if (port == command_port && commands.contains(value)) commands[value]();
}

}  // namespace sim

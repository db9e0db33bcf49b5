/*
 * Runs the I2C protocol in software by setting and reading the lines of bus_lines.h, with a pause
 * after each change. start leaves the clock low, bytes go over high bit first, and stop lets the
 * data line go. A missing acknowledgement does not end a transfer; i2c_read_block reports it, the
 * writes do not.
 */
#include "modules/peripheral/tvcheck/i2c_master.h"

#include "modules/peripheral/tvcheck/bus_lines.h"
#include "runtime/poll.h"

namespace {

constexpr uint8_t read_direction = 0x01;

// Several milliseconds, too short for the timer tick to measure: a write and a read of the bus lines and the
// pauses between them. A device that holds the clock for longer is stuck.
constexpr uint32_t clock_stretch_tries = 1000;

void set_and_pause(Line line, bool high) {
    set_line(line, high);
    pause_bus();
}

void set_clock(bool high) { set_and_pause(Line::clock, high); }
void set_data(bool high) { set_and_pause(Line::data, high); }

void drive_data(bool on) {
    drive_line(Line::data, on);
    pause_bus();
}

void start() {
    drive_data(true);
    set_data(true);
    set_clock(true);
    // Data falling while the clock is high is the start condition; write_bit therefore changes
    // data while the clock is low.
    set_data(false);
    set_clock(false);
}

void stop() {
    drive_data(true);
    set_data(false);
    set_clock(true);
    set_data(true);
    drive_data(false);
}

void write_bit(bool high) {
    set_data(high);
    set_clock(true);
    set_clock(false);
}

bool read_data_and_lower_clock() {
    const bool high = read_data();
    pause_bus();
    set_clock(false);
    return high;
}

bool read_acknowledge() {
    drive_data(false);
    const bool clock_rose = poll_until(Tries(clock_stretch_tries), [] {
        set_clock(true);
        return read_clock();
    });
    // The read stands first in the condition because it also lowers the clock, which must happen
    // even after a clock that never rose.
    return !read_data_and_lower_clock() && clock_rose;
}

void acknowledge() {
    drive_data(true);
    write_bit(false);
    drive_data(false);
}

// Whether the byte was acknowledged.
bool write_byte(uint8_t value) {
    drive_data(true);
    for (uint8_t mask = 0x80; mask != 0; mask >>= 1) write_bit(value & mask);
    return read_acknowledge();
}

uint8_t read_byte() {
    drive_data(false);
    uint8_t value = 0;
    for (int i = 0; i < 8; ++i) {
        set_clock(true);
        value = value << 1 | read_data_and_lower_clock();
    }
    return value;
}

void start_and_write(uint8_t address, std::initializer_list<uint8_t> bytes) {
    start();
    write_byte(address);
    for (const uint8_t byte : bytes) write_byte(byte);
}

}  // namespace

void i2c_write_block(uint8_t address, std::initializer_list<uint8_t> bytes) {
    start_and_write(address, bytes);
    stop();
}

bool i2c_read_block(uint8_t address, std::span<uint8_t> bytes) {
    start();
    const bool acknowledged = write_byte(address | read_direction);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The last byte goes without an acknowledgement, which tells the device to stop sending.
        if (i > 0) acknowledge();
        bytes[i] = read_byte();
    }
    stop();
    return acknowledged;
}

uint8_t i2c_read_register(uint8_t address, uint8_t index) {
    uint8_t value;
    start_and_write(address, {index});
    // No stop has been sent, so the start in here is a repeated one and the device keeps the
    // index.
    i2c_read_block(address, {&value, 1});
    return value;
}

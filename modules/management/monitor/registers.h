// The register set that the LM78, the LM79 and the Brumal ASIC have in common.
#pragma once

#include "runtime/ports.h"

// The inputs, in the order of their readings: seven voltages, the temperature, three fans.
constexpr int voltage_count = 7;
constexpr int temperature_input = 7;
constexpr int first_fan_input = 8;
constexpr int fan_count = 3;
constexpr int input_count = 11;

// Only the first two fans have a divisor that can be set; the third always divides by 2.
constexpr int adjustable_fan_count = 2;

constexpr uint8_t post_ram = 0x00;
constexpr uint8_t value_ram = 0x20;         // the readings, then the limits
constexpr uint8_t value_ram_window = 0x60;  // the same cells with auto-increment
constexpr uint8_t ram_size = 0x20;
constexpr uint8_t first_limit_register = 0x2B;
constexpr uint8_t limit_register_count = 19;

constexpr uint8_t config_register = 0x40;
constexpr uint8_t config_start = 0x01;
constexpr uint8_t config_stop = 0x08;
constexpr uint8_t config_reset_system = 0x10;
constexpr uint8_t config_initialize = 0x80;  // gives 40h to 47h their power-on values

// Reading a status register clears it.
constexpr uint8_t status_low_register = 0x41;
constexpr uint8_t status_high_register = 0x42;
constexpr uint16_t input_status_bits[input_count] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0100, 0x0200,
                                                     0x0400, 0x0010, 0x0040, 0x0080, 0x0800};
constexpr uint16_t status_intrusion = 0x1000;
constexpr uint16_t status_fifo_overflow = 0x2000;

// Four interrupt masks, two of which carry a control bit.
constexpr uint8_t first_mask_register = 0x43;
constexpr uint8_t mask_register_count = 4;
constexpr uint8_t reset_enable_register = 0x44;
constexpr uint8_t reset_enable = 0x80;
constexpr uint8_t chassis_clear_register = 0x46;
constexpr uint8_t chassis_clear = 0x80;  // reads 1 until the intrusion latch is clear

// VID inputs in the low half; above them two bits a fan. Code c divides the fan's clock by 2^c.
constexpr uint8_t divisor_register = 0x47;
constexpr uint8_t divide_by_2 = 1, divide_by_4 = 2, divide_by_8 = 3;
constexpr int divisor_shift(int fan) { return 4 + 2 * fan; }

constexpr uint8_t reading_register(int input) { return value_ram + input; }

// A fan has one limit only, on its count, which passes for the high limit.
constexpr bool has_low_limit(int input) { return input < first_fan_input; }
constexpr uint8_t high_limit_register(int input) {
    return first_limit_register + (has_low_limit(input) ? 2 * input : first_fan_input + input);
}
constexpr uint8_t low_limit_register(int input) { return high_limit_register(input) + 1; }

// On the ISA bus.
constexpr uint16_t index_port_offset = 5;
constexpr uint16_t data_port_offset = 6;

inline uint8_t isa_read_register(uint16_t base, uint8_t index) {
    outb(base + index_port_offset, index);
    return inb(base + data_port_offset);
}

inline void isa_write_register(uint16_t base, uint8_t index, uint8_t value) {
    outb(base + index_port_offset, index);
    outb(base + data_port_offset, value);
}

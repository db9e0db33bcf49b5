// The Brumal ASIC's registers, at the ports that ADDRESS gives.
#pragma once

#include <span>

#include "modules/management/monitor/registers.h"

// Those that are saved and restored.
constexpr uint8_t asic_register_count = 0x48;

uint8_t asic_reg_read(uint8_t index);
void asic_reg_write(uint8_t index, uint8_t value);
void asic_set_bits(uint8_t index, uint8_t bits);
void asic_clear_bits(uint8_t index, uint8_t bits);

// Whether every one of these bits is set.
inline bool asic_test_bits(uint8_t index, uint8_t bits) { return (asic_reg_read(index) & bits) == bits; }

// Two neighbouring registers, the low byte first.
uint16_t asic_read_word(uint8_t index);
void asic_write_word(uint8_t index, uint16_t value);
inline bool asic_test_word_bits(uint8_t index, uint16_t bits) {
    return (asic_read_word(index) & bits) == bits;
}

// Consecutive cells of the value RAM: one at a time from the cell selected, or all at once.
void asic_auto_increment_from(uint8_t first);
uint8_t asic_read_next();
void asic_write_next(uint8_t value);
void asic_read_block(uint8_t first, std::span<uint8_t> values);
void asic_write_block(uint8_t first, std::span<const uint8_t> values);

// Reading the status clears it.
inline uint16_t asic_read_status() { return asic_read_word(status_low_register); }

// Hands the POST-code FIFO a byte.
void asic_post_write(uint8_t value);

// Fans count from 0.
uint8_t asic_fan_count(int fan);
uint8_t asic_divisor_code(int fan);
void asic_set_divisor_code(int fan, uint8_t code);

// Waits POLL_DELAY, in which the running ASIC measures every input.
void asic_wait_for_readings();

struct StatusWait {
    uint16_t stubborn_bits;  // those of the mask that did not get there
    uint16_t status;         // as last read
};

// Runs the ASIC until the bits of `mask` are all set or all clear, for five polls at most, and stops it.
StatusWait asic_wait_status(bool for_set, uint16_t mask);

// asic_restore_registers writes back only what has been saved and not forgotten.
void asic_save_registers();
void asic_forget_registers();
void asic_restore_registers();

// False when every saved register read as the empty bus does.
bool asic_saved_registers_answered();

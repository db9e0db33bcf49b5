// The real-time clock's registers, and the banked configuration memory behind it.
#pragma once

#include <stdint.h>

#include "runtime/real_time_clock.h"

constexpr uint8_t rtc_a_normal_rate = 0x26;
constexpr uint8_t rtc_a_rate = 0x0F;         // of the periodic interrupt
constexpr uint8_t rtc_a_second_bank = 0x10;  // the lowest of the divider bits, on our clock
constexpr uint8_t rtc_d_battery_good = 0x80;

uint8_t nvram_read_banked(uint16_t address);
void nvram_write_banked(uint16_t address, uint8_t value);

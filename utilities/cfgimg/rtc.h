// The real-time clock's registers, and the banked configuration memory behind it.
#pragma once

#include <stdint.h>

constexpr uint8_t rtc_hours_alarm = 0x05;  // the time and alarm bytes alternate up to here
constexpr uint8_t rtc_status_a = 0x0A;
constexpr uint8_t rtc_status_b = 0x0B;
constexpr uint8_t rtc_status_c = 0x0C;
constexpr uint8_t rtc_status_d = 0x0D;

constexpr uint8_t rtc_a_normal_rate = 0x26;
constexpr uint8_t rtc_a_rate = 0x0F;         // of the periodic interrupt
constexpr uint8_t rtc_a_second_bank = 0x10;  // the lowest of the divider bits, on our clock
constexpr uint8_t rtc_b_24_hours = 0x02;
constexpr uint8_t rtc_b_hold_clock = 0x80;
constexpr uint8_t rtc_d_battery_good = 0x80;

uint8_t nvram_read_banked(uint16_t address);
void nvram_write_banked(uint16_t address, uint8_t value);

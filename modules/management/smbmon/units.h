// From the chip's counts to the units of the settings.
#pragma once

#include <stdint.h>

// Limits are worked out from these doubles in extended precision and cut off, never rounded: 7500 rpm less
// 5 percent is 7124. Recorded limits depend on that.
constexpr double one_percent = 0.01;
constexpr double fahrenheit_per_celsius = 1.8;

// A fan's count times its divisor times its speed in rpm.
constexpr uint32_t fan_clock = 1350000;

constexpr uint16_t to_millivolts(uint8_t reading) { return reading * 16; }

constexpr int16_t to_fahrenheit(int8_t celsius) {
    return static_cast<long double>(celsius) * fahrenheit_per_celsius + 32;
}

// A count of 0 is taken as 1, so that it can be divided by.
constexpr uint8_t usable_count(uint8_t count) { return count == 0 ? 1 : count; }

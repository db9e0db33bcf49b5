#pragma once

#include <stdint.h>

#include <span>

// The byte that makes the sum 0. So it is 0 itself for bytes that end in their correct checksum.
constexpr uint8_t i2c_checksum(std::span<const uint8_t> bytes) {
    uint8_t checksum = 0;
    for (const uint8_t byte : bytes) checksum -= byte;
    return checksum;
}

// The data bytes of requests and replies.
#pragma once

#include <stdint.h>

#include <span>

// A value as request data, low byte first.
template <typename T>
std::span<const uint8_t> bytes_of(const T& value) {
    return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
}

constexpr uint16_t word_low_first(const uint8_t* data) { return data[1] << 8 | data[0]; }

// Damaged versions of a good input, for sweeps that run a program on each: firmware tables and image files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DamagedInput {
    std::string damage;  // for the failure message
    std::vector<uint8_t> bytes;
};

// Each byte in turn complemented, and set to zero where it is not zero already.
std::vector<DamagedInput> with_each_byte_changed(std::span<const uint8_t> good);

// The input cut short at every length from 0 up to one byte less than its own.
std::vector<DamagedInput> cut_at_each_length(std::span<const uint8_t> good);

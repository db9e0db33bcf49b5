// The cache-buffer test's memory above 1 MiB.
#pragma once

#include <stdint.h>

#include <optional>

constexpr uint32_t extended_memory_start = 0x100000;
constexpr uint32_t high_buffer_bytes = 0x40000;

// Its physical address: the largest XMS block, or without a driver the start of extended memory. After a
// failure, which is reported outside self-sense, nothing is held.
std::optional<uint32_t> kmc_alloc_buffer();

// False when the driver would not take its block back.
bool kmc_release_buffer();

// The package's sizes and address ranges.
#pragma once

#include <stdint.h>

#include <optional>

// Byte offsets into one of the module's memories; the end is excluded.
struct Range {
    uint32_t start;
    uint32_t end;
};

struct RangeKeys {
    const char* start;
    const char* end;
};

constexpr char dram_size_key[] = "QDM_DRAM_SIZE";
constexpr char sram_size_key[] = "QDM_SRAM_SIZE";
constexpr char checksum_key[] = "QDM_FLASH_CHECKSUM";
constexpr RangeKeys dram_keys = {"QDM_DRAM_START_ADDR", "QDM_DRAM_END_ADDR"};
constexpr RangeKeys sram_keys = {"QDM_SRAM_START_ADDR", "QDM_SRAM_END_ADDR"};
constexpr RangeKeys flash_keys = {"QDM_CHECKSUM_START_ADDR", "QDM_CHECKSUM_END_ADDR"};
constexpr RangeKeys parity_keys = {"QDM_PARITY_START_ADDRESS", "QDM_PARITY_END_ADDRESS"};

// Each reports error 1 for a key that is missing.
std::optional<uint16_t> required_number(const char* key);

// For a memory of `size` bytes that the host sees at `base`. A range that is empty, or whose dwords do not
// all lie in the memory, counts as missing: past its end the host would reach the memory's first cells again,
// or its own memory past 4 GiB. `defaults` makes both keys optional.
std::optional<Range> read_range(RangeKeys keys, uint32_t base, uint64_t size,
                                std::optional<Range> defaults = std::nullopt);

// Reads the DRAM's size and chooses the memory controller's configuration for it. The size in bytes.
std::optional<uint64_t> configure_dram_from_package();

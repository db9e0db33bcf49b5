// How much memory there is, and the buffers that the tests borrow from it.
#pragma once

#include <optional>

#include "runtime/far.h"

constexpr uint32_t megabyte = 0x100000;
constexpr uint32_t base_memory_size = 0xA0000;

struct MemoryRange {
    uint32_t start;
    uint32_t size;
};

// The top of memory in bytes. It leaves the kernels' error log empty.
uint32_t mem_probe_size();

// Extended memory whose contents nobody needs: the largest XMS block, or all of it when there is no driver.
// Both report their failures.
std::optional<MemoryRange> get_test_buffer();
bool release_test_buffer();

// Where that buffer would be; nothing stays held. A failure is not reported and gives an empty range.
MemoryRange locate_test_buffer();

enum class BaseBuffer : uint8_t { save, second_save, pattern_data };

// A buffer in base memory until free_base_buffers. A failure is reported and gives null.
FarPtr allocate_base_buffer(BaseBuffer which, uint16_t bytes);
void free_base_buffers();

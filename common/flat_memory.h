// Physical memory anywhere in the 4 GiB space. Each routine switches to protected mode with interrupts and
// the NMI off, does its work and comes straight back with 64 KiB limits. The caller opens the A20 gate
// (a20.h).
#pragma once

#include <stdint.h>

// The first mismatch of a test loop.
struct MismatchInfo {
    uint32_t expected;
    uint32_t actual;
    uint32_t address;
};

extern MismatchInfo mismatch_info;

// Must run once before any of the others. False, with nothing prepared, where the machine does not let a
// program leave real mode (memory_manager.h).
[[nodiscard]] bool flat_init();

uint8_t linear_read_byte(uint32_t address);
uint16_t linear_read_word(uint32_t address);
uint32_t linear_read_dword(uint32_t address);
void linear_write_byte(uint32_t address, uint8_t value);
void linear_write_word(uint32_t address, uint16_t value);
void linear_write_dword(uint32_t address, uint32_t value);

// Element `index` of an array at `base`.
inline uint8_t flat_read_byte(uint32_t base, uint32_t index) { return linear_read_byte(base + index); }
inline uint16_t flat_read_word(uint32_t base, uint32_t index) { return linear_read_word(base + 2 * index); }
inline uint32_t flat_read_dword(uint32_t base, uint32_t index) { return linear_read_dword(base + 4 * index); }
inline void flat_write_byte(uint32_t base, uint32_t index, uint8_t value) {
    linear_write_byte(base + index, value);
}
inline void flat_write_word(uint32_t base, uint32_t index, uint16_t value) {
    linear_write_word(base + 2 * index, value);
}
inline void flat_write_dword(uint32_t base, uint32_t index, uint32_t value) {
    linear_write_dword(base + 4 * index, value);
}

// Copies a byte at a time; the ranges may overlap.
void flat_move(uint32_t source, uint32_t destination, uint32_t bytes);

// Copies whole dwords, which is four times as fast across a bus; the ranges must not overlap.
void flat_copy_dwords(uint32_t source, uint32_t destination, uint32_t count);

// Every dword from `start` up to `end` holds the complement of its address. False fills `mismatch_info`.
void linear_fill_inverted(uint32_t start, uint32_t end);
bool linear_verify_inverted(uint32_t start, uint32_t end);

// Runs a routine of the caller's own over there, with all 4 GiB behind FS. It can use no far pointer.
uint32_t flat_call(uint32_t (*routine)(const void* context), const void* context);

// One access from inside such a routine.
template <typename T>
[[gnu::always_inline]] inline T flat_load(uint32_t address) {
    T value;
    asm volatile("mov %%fs:(%1), %0" : "=q"(value) : "r"(address) : "memory");
    return value;
}

template <typename T>
[[gnu::always_inline]] inline T flat_store(uint32_t address, T value) {
    asm volatile("mov %0, %%fs:(%1)" : : "q"(value), "r"(address) : "memory");
    return value;
}

// With PAE paging on and CR3 = `page_directory`. The tables must map the program onto itself.
uint32_t paged_read_dword(uint32_t base, uint32_t index, uint32_t page_directory);
void paged_write_dword(uint32_t base, uint32_t index, uint32_t value, uint32_t page_directory);

enum class PagedTestResult { passed, ascending_mismatch, descending_mismatch };

// Address in address upwards, then the complement downwards. `bytes` is a non-zero multiple of 4.
PagedTestResult paged_memory_test(uint32_t base, uint32_t bytes, uint32_t page_directory);

// For the 36-bit addresses of page-table entries.
constexpr uint64_t add64(uint32_t a_low, uint32_t a_high, uint32_t b_low, uint32_t b_high) {
    return (uint64_t{a_high} << 32 | a_low) + (uint64_t{b_high} << 32 | b_low);
}

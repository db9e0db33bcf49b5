// Address ranges that a program is given by a package, a switch or a record. Each is checked against the top
// of the space it addresses before its first access: past the top the addresses wrap to the bottom of the
// space, where the interrupt vectors, DOS, the DMA controller or cells that the package kept out lie.
#pragma once

#include <stdint.h>

// The first address past each space.
constexpr uint64_t physical_memory_top = uint64_t{1} << 32;
constexpr uint32_t port_space_top = 0x10000;

// Whether `size` units from `start` all lie below `top`. A range may end exactly at the top. An empty range
// fits nowhere: a test over it would pass having touched nothing.
constexpr bool range_fits(uint64_t start, uint64_t size, uint64_t top) {
    return size != 0 && start < top && size <= top - start;
}

// The same for a range given by its start and its end, the end excluded.
constexpr bool bounds_fit(uint64_t start, uint64_t end, uint64_t top) { return start < end && end <= top; }

// The same for a range given by its first and its last unit, both included.
constexpr bool span_fits(uint64_t first, uint64_t last, uint64_t top) { return first <= last && last < top; }

// Whether `count` ports from `base` all lie in the I/O space.
constexpr bool ports_fit(uint16_t base, uint16_t count) { return range_fits(base, count, port_space_top); }

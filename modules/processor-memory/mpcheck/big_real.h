// Real mode with 4 GiB segment limits. Nothing here keeps state, so both processors may use it at once.
#pragma once

#include <stdint.h>

// Raises the calling processor's limits for good. Masks the NMI and enables interrupts.
void enter_big_real();

uint32_t mp_read_dword(uint32_t address);
void mp_write_dword(uint32_t address, uint32_t value);

// The widest string element that divides a run of this length: 4, 2 or 1.
constexpr uint32_t element_size(uint32_t bytes) { return bytes % 4 == 0 ? 4 : bytes % 2 == 0 ? 2 : 1; }

// One string move in such elements, with interrupts off.
void flat_copy(uint32_t destination, uint32_t source, uint32_t bytes);

// One string compare likewise. Returns the offset of the first unequal element, or `bytes` without one.
uint32_t flat_compare(uint32_t first, uint32_t second, uint32_t bytes);

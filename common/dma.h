// Block transfers into memory on ISA DMA channel 1, started by software.
#pragma once

#include <stdint.h>

// Transfers `count` + 1 bytes to page:address and waits for the terminal count. False when that never comes.
// Channels 0 to 2 are left open and channel 3 masked.
bool dma1_program(uint16_t address, uint16_t count, uint8_t page);

enum class DmaResult {
    wrote_pattern,     // every byte holds the pattern
    wrote_nothing,     // every byte still holds its complement
    wrote_other_data,  // anything else
    timed_out,
};

// Fills `count` bytes at 2 MiB with the pattern's complement, lets the channel write over them, and says what
// they hold then. Needs flat_init and an open A20 gate.
DmaResult dma1_memory_test(uint8_t pattern, uint16_t count);

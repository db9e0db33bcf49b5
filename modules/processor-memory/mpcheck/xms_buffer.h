// The one block of extended memory that a test works in.
#pragma once

#include <stdint.h>

// Takes the largest free block and gives a 1 KiB boundary in it. False when `size` bytes do not fit behind
// that; the block is held all the same. Ends the run without an XMS driver.
bool xms_buffer_alloc(uint32_t& base, uint32_t size);

// Does nothing when no block is held.
void xms_buffer_release();

// The TV register window, through which adapters of variant 3 reach the I2C lines.
// Once it has stayed busy too long, writes are dropped and reads give 0 for the rest of the run.
#pragma once

#include <stdint.h>

// Whether the adapter has such a window; if not, its control register is left cleared.
bool tv_window_probe();

// Enables the window and its I2C pins, and disables it again.
void tv_window_open();
void tv_window_close();

// The byte that holds the lines' levels and drive bits.
uint8_t tv_window_read_lines();
void tv_window_write_lines(uint8_t value);

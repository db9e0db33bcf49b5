// Working a drive from the timer interrupt, while the program waits for the operator.
#pragma once

#include <stdint.h>

constexpr uint8_t disk_interrupt = 0x13;

// Runs `burst` once in every `period` ticks, but never in the middle of someone else's disk operation.
void hook_ticks(void (*burst)(), uint8_t period);

// Does nothing when nothing is hooked.
void unhook_ticks();

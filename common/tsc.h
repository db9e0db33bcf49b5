// The processor's identification and its time-stamp counter.
#pragma once

#include <stdint.h>

// CPUID function 1: EAX and EDX. Both are 0 on a processor without CPUID.
uint32_t cpu_signature();
uint32_t cpu_features();

bool cpu_has_tsc();
uint64_t read_tsc();

struct TscMeasurement {
    uint32_t tsc_ticks;
    uint16_t timer_ticks;  // of 1.193182 MHz; 0 when the timer does not count
};

// Counts processor clocks while timer channel 2 runs through half its range, about 27 ms.
TscMeasurement measure_tsc_ticks();

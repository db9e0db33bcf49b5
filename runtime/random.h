// The run time's pseudo-random numbers.
#pragma once

#include <stdint.h>

// One step of the generator that all our random data comes from. The high bits are the good ones.
constexpr uint32_t next_random_state(uint32_t state) { return state * 0x343FD + 0x269EC3; }

void seed_random(uint16_t seed);
void seed_random_from_time();

// 0 to 7FFFh.
uint16_t random_number();

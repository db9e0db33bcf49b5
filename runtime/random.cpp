#include "runtime/random.h"

#include "runtime/clock.h"

namespace {

uint32_t state = 1;

}  // namespace

void seed_random(uint16_t seed) { state = seed; }

void seed_random_from_time() { seed_random(bios_ticks()); }

uint16_t random_number() {
    state = next_random_state(state);
    return state >> 16 & 0x7FFF;
}

// Delays and the time-out, both in BIOS ticks. Those keep their rate when a module speeds the timer up,
// because such a module passes only every so-many interrupts on to the BIOS.
#pragma once

#include "runtime/far.h"

// Waits at least that long, whatever the caller did to the interrupt flag and the timer's mask bit.
void wait_ticks(uint16_t ticks);

// Sets the byte at `flag` once the time is up, and enables interrupts so that it can. 0.0 disarms.
void arm_timer(double seconds, FarPtr flag);
void disarm_timer();

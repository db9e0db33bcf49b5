// Delays and the time-out, both in BIOS ticks. Those keep their rate when a module speeds the timer up,
// because such a module passes only every so-many interrupts on to the BIOS.
#pragma once

#include "runtime/far.h"

// Waits at least that long, whatever the caller did to the interrupt flag and the timer's mask bit, and puts
// both back.
void wait_ticks(uint16_t ticks);

// Sets the byte at `flag` once the time is up, and until then keeps interrupts enabled and the timer unmasked
// so that it can. 0.0 disarms, and puts back what arming changed.
void arm_timer(double seconds, FarPtr flag);

// For a run that ends: disarms, and puts the timer's mask back, leaving interrupts enabled.
void stop_timing();

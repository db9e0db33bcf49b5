// Moving the running program to the target. The processor that it leaves halts and can be a target later.
#pragma once

#include "common/module.h"

// The target must have passed its start-up check.
void hand_over();

// Makes the next processor of the list the target, checks it and hands over.
TestResult toggle_processor();

// The BIOS switches the caches of the processor that calls it, so these go over to the target and come back.
void target_cache_off();
void target_cache_on();

// For an abort: the same as target_cache_on, but false when the target does not take the program.
bool try_target_cache_on();

// For an abort that finds the program over there. Stays there when the other processor does not answer.
void return_from_target();

// The calling processor's caches off, and their contents written back.
void cache_off_flush();

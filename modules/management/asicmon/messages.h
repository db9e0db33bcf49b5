#pragma once

#include "common/errors.h"

enum class Error {
    invalid_test = 0,
    miscompare = 1,
    miscompare_without_seed = 2,
    no_reset = 3,
    fifo_status_stuck = 4,
    fifo_overflow_missing = 5,
    intrusion_unexpected = 6,
    status_not_set = 7,
    status_set = 8,
    status_kept_after_reset = 9,
    fan_divisor = 10,
    cross_talk = 11,
    intrusion_missing = 12,
    status_not_cleared = 13,
};

// While set, errors are not printed: the search for the ASIC is bound to cause some.
extern bool quiet_flag;

// The level of "/v", and whether "/v!" asked for that level alone.
extern uint16_t verbose_level;
extern bool exact_level;

// Prints at MSG_PROGRESS when verbose and the level is wanted, and says whether it did.
bool asic_debug(uint16_t level, const char* format, ...);

// Adds to the line that error blocks show behind their message, until the test ends. Returns test_failed.
TestResult asic_error_context(const char* format, ...);
void clear_error_context();

#pragma once

#include "common/errors.h"

// These only select the text: the code of every error ends in 000.
enum class Error {
    invalid_test,
    walking_bits,
    set_reset,
    counters_not_cleared,
    sdone_stuck,
    interrupt_not_set,
    interrupt_not_cleared,
    stack,
};

#pragma once

#include "common/operator.h"

// Calls `round` with each state in which the operator is to see an LED, while it returns true. That is just
// "on", or with `randomize` three states that cannot be foreseen and include both.
template <typename Round>
bool run_led_rounds(bool randomize, Round round) {
    if (!randomize) return round(true);
    const bool first = random_bit();
    return round(first) && round(!first) && round(random_bit());
}

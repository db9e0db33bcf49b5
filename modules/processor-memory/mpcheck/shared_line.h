// Both processors write and read their own parts of the same cache lines at once.
#pragma once

#include "common/module.h"

// One processor's half, whichever calls it.
void shared_line_pass();

// The target must have passed its start-up check.
TestResult shared_line_test();

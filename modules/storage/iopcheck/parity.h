// The DRAM's parity. Both tests overwrite their range.
#pragma once

#include "common/kolmu.h"

// Writes with one parity and reads with the other, which must raise an error. Silent in self-sense.
TestResult test_parity_generation();

// Writes and reads with the same parity, which must raise none.
TestResult test_parity_check();

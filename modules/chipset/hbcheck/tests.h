// The host-bridge module's own tests.
#pragma once

#include "common/kolmu.h"

// Self-sense: shows the banks and the DRAM integrity type, and records them.
TestResult hb_record_banks();

// Compares them with the package.
TestResult hb_bank_test();

// The shadow area follows the attribute register.
TestResult hb_attribute_test();

// There is memory all the way to 16 MiB, which the hole test needs.
bool memory_reaches_16m();

// The hole keeps writes from the memory between 15 and 16 MiB, and only while it is on.
TestResult hb_dram_hole_test();

// For `cleanup`: puts back the block that the hole test was probing.
void abandon_dram_hole_test();

// With the deturbo counter set, work goes faster with the cache than without.
TestResult hb_deturbo_test();

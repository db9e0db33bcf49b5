// The battery-backed memories across a power cycle. A first run fills the memory and leaves a file on drive
// C:; the run that finds the file removes it and checks the memory.
#pragma once

#include "common/kolmu.h"

TestResult test_sram_retention();
TestResult test_dram_retention();

// For cleanup: removes a carry-over file that the run has not finished, so that no later run trusts it.
void remove_unfinished_carry_over();

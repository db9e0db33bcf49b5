// The battery-backed memories across a power cycle. A first run fills the memory and leaves a file on drive
// C:; the run that finds the file removes it and checks the memory.
#pragma once

#include "common/kolmu.h"

TestResult test_sram_retention();
TestResult test_dram_retention();

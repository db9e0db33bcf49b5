#pragma once

#include "common/kolmu.h"

// Compares the system drives' RAID levels, cache types and sizes with the package, or records them while
// dac_record_mode is set.
TestResult test_rom_configuration();

// Address lines 22 to 35, reached by making installed memory answer above each of them.
#pragma once

#include "common/kolmu.h"

// One dword for each line.
TestResult kmc_address_line_test();

// A buffer of 256 KiB for each line, through the cache.
TestResult kmc_cache_buffer_test();

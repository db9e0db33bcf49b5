// The test drivers. Each leaves the memory that it tests as it found it.
#pragma once

#include "common/kolmu_services.h"

// refresh.cpp: the refresh request toggles, and 256 bytes outlast four seconds.
TestResult test_refresh();
void disarm_refresh_timeout();

// pattern_tests.cpp: one kernel over the extended ranges block by block, then over base memory.
TestResult test_fixed_patterns();
TestResult test_address_in_address();
TestResult test_walking_ones();
TestResult test_random_copy();
TestResult test_rom_words();
TestResult test_march();
TestResult test_inverted_address();
TestResult test_data_lines(uint32_t bytes_per_qword_tested);

// pattern_tests.cpp: single dwords of each extended range.
TestResult test_address_lines();
TestResult test_first_dwords();

// interleaved_march.cpp: the extended ranges in chunks as large as the test buffer. The increment doubles
// from the one given up to largest_increment, which is also the least buffer that will do.
constexpr uint32_t smallest_increment = 4;
constexpr uint32_t largest_increment = 0x8000;
TestResult test_interleaved_march(uint32_t first_increment);

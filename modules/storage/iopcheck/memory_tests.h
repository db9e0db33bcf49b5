// The tests of the module's DRAM, SRAM and flash.
#pragma once

#include "common/kolmu.h"
#include "modules/storage/iopcheck/ranges.h"

TestResult test_dram_addresses();
TestResult test_dram_patterns();
TestResult test_sram_patterns();
TestResult test_flash_checksum();

// Each maps its memory and gives the package's range; the SRAM's size is checked too. Nothing after an error.
std::optional<Range> prepare_dram();
std::optional<Range> prepare_sram();

// Gives each dword the complement of its address, and checks that; `name` goes into the error.
void write_dram(Range range);
TestResult verify_dram(Range range, const char* name);

// The 16-bit sum of the bytes. It needs map_flash.
uint16_t sum_flash(Range range, bool show_progress);

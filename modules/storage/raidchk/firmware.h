// The firmware's own diagnostics, and its image in the flash.
#pragma once

#include "common/kolmu.h"

constexpr uint8_t first_diagnostic_test = 6;

// Runs the diagnostic of the running test, 6 to 21; the controller must be in diagnostic mode.
TestResult run_firmware_diagnostic();

// Compares the image's checksum with the package, or records it while dac_record_mode is set.
TestResult test_flash_checksum();

// The checksum of the controller's firmware, over the range that the package gives.
#pragma once

#include "common/kolmu.h"

constexpr uint8_t firmware_checksum_test = 14;

TestResult check_firmware_checksum();

// Records the checksum, or takes the test out of the run when it cannot be had.
void sense_firmware_checksum();

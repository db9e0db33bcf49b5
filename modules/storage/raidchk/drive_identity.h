// Which drives are on the controller's channels.
#pragma once

#include "common/kolmu.h"

// Records every device that answers. It fails when there is none.
TestResult record_drives(uint8_t channels, uint8_t targets);

// Compares each drive of the package with the device at its address.
TestResult test_drive_identities();

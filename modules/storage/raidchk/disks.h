#pragma once

#include "common/kolmu.h"

// Reads the package's block range of each test drive or, with test type 1 or 2, overwrites it and reads it
// back.
TestResult test_disks();

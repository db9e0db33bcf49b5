#pragma once

#include "common/kolmu.h"

// Records the controller's identity and, on a known board, its DIMMs, sensors and their limits.
TestResult pbc_self_sense();

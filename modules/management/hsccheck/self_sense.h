#pragma once

#include "common/kolmu.h"

// Test 0: finds the road to the controller and records what the controller reports.
TestResult self_sense();

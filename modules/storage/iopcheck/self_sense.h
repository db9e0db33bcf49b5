#pragma once

#include "common/kolmu.h"

// Records what is fitted and drops the tests that cannot run. It overwrites the module's DRAM.
TestResult self_sense();

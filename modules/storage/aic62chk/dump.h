#pragma once

#include "common/kolmu.h"

// Shows every register and the stack. It saves the registers itself.
TestResult aic62_dump();

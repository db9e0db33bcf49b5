// Having the BIOS put one of its stores back to the factory's state.
#pragma once

#include "common/kolmu.h"

enum class Reset : uint8_t { cmos, escd };

TestResult bios_force_defaults(Reset store);

// Pattern tests of the x470's writable register bits.
#pragma once

#include "common/kolmu.h"

TestResult test_configuration_and_mapped_registers();
TestResult test_messaging_registers();

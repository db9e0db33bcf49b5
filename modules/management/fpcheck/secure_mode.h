// Secure mode, in which the POWER and RESET buttons do not act on the machine. The keyboard controller
// switches it through a pin of the PELO ASIC.
#pragma once

#include "common/kolmu.h"

// Both check the outcome in the chassis status.
TestResult fp_secure_enter();
TestResult fp_secure_exit();

// For the clean-up: switches it off unless fp_secure_exit has seen it off.
void restore_secure_mode();

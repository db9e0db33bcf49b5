// The tests of the LED, buttons and switches.
#pragma once

#include "common/kolmu.h"

// The package's "randomize": the operator cannot tell in advance whether the LED will be on.
extern bool fpc_randomize;

TestResult check_fail_led();
TestResult check_power_button();
TestResult check_reset_button();
TestResult check_nmi_button();

// Has the operator close all switches and then open this one.
TestResult check_switch_operated(int number);

// Only looks at the intrusion switch.
TestResult check_intrusion_switch(bool expect_open);

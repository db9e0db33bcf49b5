// The tests of the buttons and the chassis switches.
#pragma once

#include "common/kolmu.h"

TestResult check_power_button();
TestResult check_reset_button();
TestResult check_nmi_button();

enum ChassisSwitch : uint8_t { door_switch, left_switch, right_switch };

// The operator closes and opens the switch, or it is read once and must be in that position.
enum class SwitchMode : uint8_t { operated, open, closed };

TestResult fp_switch_test(ChassisSwitch number, SwitchMode mode);

// The tests of the three fault LEDs.
#pragma once

#include "common/kolmu.h"

// Three rounds that the operator cannot foresee, in place of one.
extern bool fp_random;

TestResult check_power_fault_led();
TestResult check_cooling_fault_led();
TestResult check_drive_fault_led();
TestResult check_all_leds_on();
TestResult check_all_leds_off();

// For the clean-up.
void restore_leds();
void restore_hot_swap_controllers();

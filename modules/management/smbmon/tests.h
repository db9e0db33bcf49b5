// The tests, by the file that holds them.
#pragma once

#include "common/kolmu.h"

// self_sense.cpp
TestResult mon_self_sense();

// register_tests.cpp
TestResult check_registers();
TestResult check_post_ram();
TestResult check_value_ram();
TestResult reset_system();
TestResult show_register();
TestResult set_register();

// input_tests.cpp
TestResult check_voltages();
TestResult check_temperature();
TestResult check_fans();
TestResult check_chassis_cover();
TestResult check_chassis_loopback();
TestResult check_vid();

// comparators.cpp
TestResult check_comparators();

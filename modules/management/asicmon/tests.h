// The tests, by the file that holds them. Tests 0 and 6 are in sensors.h.
#pragma once

#include "common/kolmu.h"

// main.cpp: prints that test's name and description, under the number of the test now running.
void announce_test(uint8_t number);

// register_tests.cpp
TestResult keep_registers();
TestResult check_registers();
TestResult check_fifo();
TestResult write_byte();
TestResult write_bit();
TestResult reset_system();

// The heart of check_fifo, and the probe that tells whether the ASIC answers. It initialises the ASIC.
TestResult post_fifo();

// sensor_tests.cpp
TestResult monitor_sensors();
TestResult check_chassis_intrusion();
TestResult check_fan_divisors();
TestResult check_chassis_loopback();

// limits.cpp
TestResult check_sensor_limits();

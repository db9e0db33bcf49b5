// lptcheck's tests, and what undoes their changes.
#pragma once

#include "common/module.h"

// Tests 7 to 11 run in the modes of PortMode, in its order.
constexpr uint8_t first_mode_test = 7;
constexpr uint8_t last_mode_test = 11;

// Records the port's address and the super-I/O chip, and drops the tests of modes that the chip lacks.
TestResult self_sense();

// Sets `lpt` and `port` if the BIOS agrees with the settings.
TestResult check_port(bool auto_configure);

// Each register must read back what was written to it.
TestResult check_data_register();
TestResult check_control_register();

// Every wire of the passive plug must carry its output pin's changes.
TestResult check_pin_map();

// Either plug must be able to raise the port's interrupt.
TestResult check_interrupt();
void restore_interrupt();

// Exchanges data with the active plug in the running test's mode.
TestResult check_mode();
void restore_sio_chip();
void deselect_loopback();

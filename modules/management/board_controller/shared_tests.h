// The main loop and the tests that pbccheck and psccheck have in common.
#pragma once

#include <optional>

#include "modules/management/board_controller/controller.h"

// Starts the module and runs its tests. Each but self-sense is preceded by a search for the controller, and
// each is followed by `cleanup`.
uint8_t run_controller_tests(std::span<const Test> tests, Cleanup cleanup);

// Undoes what the tests here, and the EEPROM test, have left changed.
void controller_cleanup(uint16_t status);

TestResult check_id();
TestResult check_chip_revision();
TestResult check_firmware_revision();

TestResult check_warm_reset();
TestResult check_cold_reset();
TestResult check_test_mode();

// A setting of one byte that can be written and read back.
struct WritableByte {
    uint8_t read_command;
    uint8_t write_command;
    uint8_t values[2];
    ErrorNumber mismatch;  // gets the value and what was read back
    // Ticks to wait after reading the original, after every later message, and before putting it back.
    uint8_t first_pause;
    uint8_t pause;
    uint8_t last_pause;
};

// Writes both values and then the original. `sensor` is given where each sensor has a byte of its own.
TestResult check_writable_byte(const WritableByte& byte, std::optional<uint8_t> sensor = {});

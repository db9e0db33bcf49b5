#pragma once

#include "common/errors.h"

// Each test numbers its errors from 1, so only the low hexadecimal digit goes into the error code.
enum class Error {
    led_wrong = 0x01,
    disk_led_dark = 0x22,
    disk_led_wrong = 0xA2,
    no_drive_parameters = 0x23,
    floppy_led_wrong = 0x41,
    no_card_for_power_led = 0x51,
    power_led_wrong = 0x52,
    no_card_for_disk_led = 0x61,
    counter_not_zeroed = 0x62,
    counter_not_read = 0x64,
    no_pulses = 0x65,
};

// Prints the menu and an error block.
TestResult report_unknown_test();

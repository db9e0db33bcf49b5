#pragma once

#include "modules/management/hot_swap/messages.h"

// These follow the shared errors.
enum class HscError {
    eeprom_mismatch = 20,
    event_enable_not_set = 21,
    threshold_not_set = 22,
    no_upper_fatal_event = 23,
    no_upper_warning_event = 24,
    no_lower_fatal_event = 25,
    no_lower_warning_event = 26,
    bmc_command_failed = 27,
    bad_sensor_reading = 28,
    firmware_mode_not_left = 29,
    firmware_mode_not_entered = 30,
};

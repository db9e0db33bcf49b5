#pragma once

#include "modules/management/board_controller/messages.h"

// Beside those of BoardError.
enum class Error {
    cpu_status_mismatch = 14,
    threshold_mismatch = 15,
    event_byte_mismatch = 16,
    dimm_unexpected = 17,
    dimm_missing = 18,
    not_detected = 19,
    no_event = 20,
    sensor_out_of_range = 21,
    event_not_received = 22,
    sensor_threshold_mismatch = 23,
    digital_sensor_set = 24,
};

#pragma once

#include "modules/management/board_controller/messages.h"

// Beside those of BoardError.
enum class Error {
    threshold_mismatch = 14,
    event_not_set = 15,
    not_detected = 16,
    below_threshold = 17,
    bad_rom_checksum = 18,
    wrong_supply_presence = 19,
    supply_fault = 20,
    event_byte_mismatch = 21,
    checksum_not_allowed = 22,
    checksum_not_listed = 23,
    above_threshold = 24,
};

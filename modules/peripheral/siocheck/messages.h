/*
 * Numbers the super-I/O check's errors, whose texts are in messages.cpp's error_message_table.
 */
#pragma once

#include "common/errors.h"

enum class Error {
    invalid_test = 0,
    missing_parameter_or_switch = 1,
    missing_parameter = 2,
    chip_not_found = 3,
    both_revision_lists = 4,
    revision_not_allowed = 5,
    bad_register = 6,
};

/*
 * Numbers brgregs' errors; error_message_table pairs each number with its text.
 */
#pragma once

#include "common/errors.h"

enum class Error {
    invalid_test = 0,
    no_pci_bios = 1,
    missing_parameter_or_switch = 2,
    wrong_count = 3,
    read_failed = 4,
    write_failed = 5,
    count_not_positive = 6,
    miscompare = 7,
};

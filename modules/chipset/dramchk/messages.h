/*
 * Numbers dramchk's errors. The value forms the last three digits of the printed standard error
 * code, so renumbering changes that code.
 */
#pragma once

#include "common/errors.h"

enum class Error {
    invalid_test = 0,
    missing_parameter = 1,
    device_not_found = 2,
    pci_access_failed = 3,
    no_controller = 4,
    wrong_bank_size = 5,
    wrong_bank_type = 6,
    wrong_controller = 7,
    revision_conflict = 8,
    revision_not_in_allowed_list = 9,
    revision_in_disallowed_list = 10,
    wrong_ecc = 11,
};

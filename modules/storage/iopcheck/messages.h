/*
 * Numbers the errors that the tests of this module report, and declares the separate report for a
 * test number out of range.
 */
#pragma once

#include "common/errors.h"

// The values are written out, so inserting an entry can't silently renumber the others.
enum class Error {
    invalid_test = 0,
    missing_parameter = 1,
    both_revision_lists = 2,
    revision_in_not_allowed_list = 3,
    revision_not_in_allowed_list = 4,
    no_processor = 5,
    register_access = 6,
    self_test = 7,
    memory = 8,
    flash_checksum = 9,
    no_pci_bios = 10,
    port = 11,
    no_battery = 12,
    no_dram = 13,
    size_mismatch = 14,
    no_module = 15,
    file_access = 16,
    bad_register = 17,
    battery_not_detected = 18,
    parity_not_generated = 19,
    parity_error = 20,
};

// Reports error 1 of test FFh, which becomes the running test.
TestResult report_test_out_of_range();

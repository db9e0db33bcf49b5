/*
 * Gives the tests their error codes, the switch that silences reports and the name under which
 * they report.
 */
#pragma once

#include "common/errors.h"

// The numbers are printed as the last three hex digits of the standard error code, so renumbering
// would change the meaning of codes already noted down.
enum class Error {
    invalid_test = 0,
    bad_parameter = 1,
    memory_manager_loaded = 2,
    xms_allocation = 3,
    xms_buffer = 4,
    xms_release = 5,
    parity = 6,
    base_buffer = 7,
    preserving_bytes = 8,
    testing_bytes = 9,
    restoring_bytes = 10,
    preserving_words = 11,
    testing_words = 12,
    restoring_words = 13,
    preserving_dwords = 14,
    testing_dwords = 15,
    restoring_dwords = 16,
    relocating_bytes = 17,
    relocating_words = 18,
    relocating_dwords = 19,
    no_refresh = 20,
    integrity = 21,
    too_little_xms = 22,
    no_plug_and_play = 23,
    dmi_information = 24,
    dmi_buffer = 25,
    dmi_structure = 26,
    no_event_log = 27,
    log_access_method = 28,
    gpnv_information = 29,
    gpnv_buffer = 30,
    gpnv_read = 31,
    old_ecc_events = 32,
    ecc_event = 33,
};

// While this is set no error is reported: during self-sense, and while the test buffer is only being sized.
extern bool silent;

// A reference to the shared function, so calls through either name are the same.
inline constexpr auto& mem_report_error = report_test_error;

void clear_progress_line();

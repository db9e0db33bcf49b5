// The errors of dmiset and mhzcheck, which have most of their message table in common.
#pragma once

#include "common/errors.h"
#include "common/pnp_bios.h"

enum class Error {
    invalid_test = 0,
    unknown_function = 1,
    unsupported_function = 2,
    bad_handle = 3,
    bad_parameter = 4,
    unsupported_sub_function = 5,
    no_change_pending = 6,
    no_storage_space = 7,
    read_only = 8,
    no_locking = 9,
    already_locked = 10,
    access_denied = 11,
    unknown_status = 12,
    no_entry_point = 13,
    no_memory = 14,
    no_such_structure = 15,
    write_access_refused = 16,
    no_valid_string = 17,
    no_valid_chassis_type = 18,
    string_not_written = 19,
    chassis_type_not_written = 20,
    missing_parameter = 21,
    switchboard_not_written = 22,
    no_event_log = 23,
    log_access_method = 24,
    logged_event = 25,
    wrong_speed = 26,
    speed_not_restored = 27,
    damaged_event_log = 28,
};

constexpr ErrorMessage dmi_messages[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::unknown_function, "Unknown or invalid DMI function number."},
    {Error::unsupported_function, "Unsupported DMI function."},
    {Error::bad_handle, "DMI structure number/handle passed is invalid or out-of-range."},
    {Error::bad_parameter, "Invalid DMI parameter or invalid DMI structure field."},
    {Error::unsupported_sub_function, "Unsupported DMI sub-function."},
    {Error::no_change_pending, "No DMI structure change notifications pending."},
    {Error::no_storage_space, "Insufficient storage space to add DMI structure."},
    {Error::read_only, "\"Set DMI Structure\" request failed - one or more fields read-only."},
    {Error::no_locking, "Specified GPNV handle does not support locking."},
    {Error::already_locked, "GPNV already locked."},
    {Error::access_denied, "Access to GPNV area denied."},
    {Error::unknown_status, "Unknown DMI error code."},
    {Error::no_entry_point, "Plug-n-Play BIOS entry point not found."},
    {Error::no_memory, "Memory allocation error.  Failed to malloc() %d bytes."},
    {Error::no_such_structure, "A type %d DMI structure could not be found."},
    {Error::write_access_refused, "Invalid level %d write access request."},
    {Error::no_valid_string, "A valid write string was not found, not confirmed, or too long."},
    {Error::no_valid_chassis_type, "A valid chassis type value was not found or not confirmed."},
    {Error::missing_parameter,
     "Invalid or missing test parameter: %s\n"
     "Please specify this parameter in your configuration\n"
     "file or use the '%s' command line switch."},
};

// Passes pnp_ok, and reports the error for any other status.
TestResult dmi_status_message(PnpStatus status);

inline bool dmi_succeeded(PnpStatus status) { return dmi_status_message(status) == test_passed; }

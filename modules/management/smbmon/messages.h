/*
 * Numbers the module's errors and declares its verbose printing.
 */
#pragma once

#include "common/errors.h"

// The numbers are printed as the last three digits of the Standard Error Code, so renumbering one
// changes what operators see. A new error also needs an entry in error_message_table in
// messages.cpp.
enum class Error {
    invalid_test = 0x00,
    no_pci_bios = 0x01,
    pci_read_failed = 0x02,
    pci_write_failed = 0x03,
    host_not_found = 0x04,
    host_revision = 0x05,
    host_without_base = 0x06,
    host_not_connected = 0x07,
    host_not_ready = 0x08,
    device_error = 0x09,
    collision = 0x0A,
    killed = 0x0B,
    host_timeout = 0x0C,
    parameter_missing = 0x0D,
    parameter_invalid = 0x0E,
    wrong_device_id = 0x0F,
    register_mismatch = 0x10,
    ram_mismatch = 0x11,
    reading_not_cleared = 0x12,
    voltage_out_of_range = 0x13,
    temperature_out_of_range = 0x14,
    speed_out_of_range = 0x15,
    chassis_not_cleared = 0x16,
    intrusion_missing = 0x17,
    intrusion_unexpected = 0x18,
    wrong_vid = 0x19,
    violation_unexpected = 0x1A,
    high_violation_missing = 0x1B,
    low_violation_missing = 0x1C,
    no_reset = 0x1D,
};

// Prints at MSG_PROGRESS when verbose.
void print_verbose(const char* format, ...);

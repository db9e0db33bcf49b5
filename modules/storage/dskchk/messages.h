/*
 * Numbers the errors the module can report and offers the helpers its tests share for naming BIOS
 * codes and wiping the progress line.
 */
#pragma once

#include "common/errors.h"

// The values are printed as the last three hex digits of the Standard Error Code, so renumbering
// an entry changes the code users see. A new error also needs its text in error_message_table.
enum class Error {
    invalid_test = 0,
    checksum = 1,
    file_open = 2,
    file_write = 3,
    file_count = 4,
    file_close = 5,
    file_read = 6,
    file_delete = 7,
    file_switch_missing = 8,
    file_extension = 9,
    file_not_found = 10,
    too_many_defects = 11,
    new_defects = 12,
    capacity = 13,
    geometry = 14,
    too_many_corrections = 15,
    bios_at_sector = 16,
    bios = 17,
    disk_miscompare = 18,
    file_miscompare = 19,
    no_matching_drive = 20,
    bios_not_on_retry = 21,
    wrong_tag = 22,
    bios_at_track = 23,
    byte_miscompare = 24,
    second_ecc = 25,
    bad_zip_drive = 26,
    no_zip_media = 27,
    no_track_buffers = 28,
    zip_busy = 29,
};

const char* hd_function_name(uint8_t function);
const char* hd_status_name(uint8_t status);

// Wipes a progress line.
constexpr char blank_progress_line[] = "                                                   \r";
inline void clear_progress() { kolmu_print(MSG_PROGRESS, blank_progress_line); }

// Whole tracks: the two buffers, transfers that narrow a failure down to its sector, and the orders of a
// pass.
#pragma once

#include "modules/storage/dskchk/drive.h"

// Each holds the largest track, since removable media can change size.
extern FarPtr write_buffer;
extern FarPtr read_buffer;
TestResult allocate_track_buffers();

// All of these report their own failures.
TestResult hd_write_track(Track track);
TestResult hd_read_track(Track track);
TestResult hd_verify_track(Track track);
TestResult hd_format_track(Track track);

// One transfer of the whole track with the matching buffer, and its status.
uint8_t transfer_track(DiskFunction function, Track track);

// The sector of the last track read whose ECC error was tolerated, or 0. What was read from it means nothing.
extern uint8_t tolerated_sector;

// Copies that sector from the write buffer into the read buffer, which leaves it out of a comparison.
void mask_tolerated_sector();

// The read buffer against the write buffer.
TestResult hd_compare_track(Track track);

// The error for a difference at that offset of the read buffer; `expected` points at the four right bytes.
TestResult report_miscompare(Track track, uint16_t offset, FarPtr expected);

// Each steps from first_track() through the test range, shows the progress, and is false at the end.
inline Track first_track() { return {drive.first_cyl, 0}; }
bool hd_next_track(Track& track, const char* label);
bool hd_next_track_serpentine(Track& track, const char* label);

Track hd_random_track(uint16_t random_word);

enum class OnFailure { go_on, stop };

// Runs `step` on every track in sequential order.
TestResult sequential_pass(const char* label, TestResult (*step)(Track), OnFailure on_failure);

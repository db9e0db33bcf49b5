// Tests 9 and 12: finding bad tracks, or being told of them, and formatting them as bad.

#include <algorithm>

#include "common/parameters.h"
#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/settings.h"
#include "modules/storage/dskchk/tests.h"
#include "modules/storage/dskchk/tracks.h"
#include "runtime/text.h"

namespace {

constexpr uint16_t recovery_ticks = 40;

// Only the first `defect_count` entries are valid. They stand in the order of discovery, without
// duplicates.
Track defect_list[75];
size_t defect_count;

std::span<const Track> defects() { return {defect_list, defect_count}; }

bool is_listed(Track track) { return std::ranges::find(defects(), track) != defects().end(); }

// A track that is already listed passes and takes no second place, so one that fails in both
// writing and reading counts once.
TestResult hd_add_defect(Track track) {
    if (is_listed(track)) return test_passed;
    // The setting can lower the limit but not raise it above the 75 places. With a setting of 0
    // the first defect fails the test.
    const size_t limit = std::min<size_t>(settings.media_defects, std::size(defect_list));
    if (defect_count >= limit) return report_test_error(Error::too_many_defects, limit);
    kolmu_print(MSG_PROGRESS, "New media defect found at cylinder %d head %d       \n", track.cylinder,
                track.head);
    defect_list[defect_count++] = track;
    return test_passed;
}

// A fault of the medium goes on the list; any other is the drive's and ends the scan.
TestResult transfer_noting_defects(DiskFunction function, Track track) {
    switch (const uint8_t status = transfer_track(function, track)) {
        case disk_ok: return test_passed;
        case disk_no_address_mark:
        case disk_no_sector:
        case disk_uncorrectable:
        // The pause comes before the entry is made, and also for a track that is already listed.
        // The scan then goes on, unless the list is full.
        case disk_corrected: kolmu_delay(recovery_ticks); return hd_add_defect(track);
        default: return report_bios_error(Error::bios_at_track, function, status, track);
    }
}

TestResult write_step(Track track) { return transfer_noting_defects(disk_write, track); }

TestResult read_step(Track track) {
    if (transfer_noting_defects(disk_read, track) != test_passed) return test_failed;
    // A listed track is not compared, even if only its writing failed: its contents need not be
    // what was written.
    return is_listed(track) ? test_passed : hd_compare_track(track);
}

bool operator_agrees() {
    char answer[3];
    kolmu_read_answer(answer, "YNyn");
    return same_text_ignoring_case(answer, "Y");
}

bool confirm_formatting() {
    for (size_t i = 0; i < defect_count; ++i) {
        kolmu_print(MSG_PROMPT, "Cylinder %-4d Head %-2d    ", defect_list[i].cylinder, defect_list[i].head);
        // Three tracks to a line.
        if (i % 3 == 2) kolmu_print(MSG_PROGRESS, "\n");
    }
    kolmu_print(MSG_PROGRESS, "\n");
    kolmu_print(MSG_PROMPT, "Do you wish to format these tracks as defective? <Y or N>?");
    return operator_agrees();
}

// Nothing is formatted without consent, which is either the /PO switch or a yes to the question. A
// refusal fails the test with new_defects. With an empty list there is no question at all.
TestResult hd_format_defects() {
    if (defect_count == 0) return test_passed;
    if (!find_switch("/PO") && !confirm_formatting()) return report_test_error(Error::new_defects);
    for (const Track track : defects()) {
        kolmu_print(MSG_PROGRESS, " Formatting cylinder %d head %d \n", track.cylinder, track.head);
        // The first track that cannot be formatted ends the loop; those after it stay as they are.
        if (hd_format_track(track) != test_passed) return test_failed;
    }
    return test_passed;
}

// Accepts a decimal number from 0 to `highest` with blanks trimmed, and leaves `number` alone
// otherwise.
bool read_number(uint16_t highest, uint16_t& number) {
    char answer[6];
    kolmu_read_answer(answer);
    const char* text = trim(answer);
    const auto value = scan_digits(text, 10);
    // Text left after the digits makes the answer invalid, so 12x is refused rather than read as
    // 12.
    if (!value || *text != '\0' || *value > highest) return false;
    number = *value;
    return true;
}

// False means that the entry is to be made again, after a bad number as well as after a no.
// `track` may by then hold a new cylinder, so it counts only when the result is true.
bool ask_for_track(Track& track) {
    kolmu_print(MSG_PROMPT, "Bad track entry:\n");
    kolmu_print(MSG_PROMPT, "Enter cylinder number ?");
    if (!read_number(drive.max_cylinder, track.cylinder)) {
        kolmu_print(MSG_PROGRESS, "\nBad value - try again\n");
        return false;
    }
    kolmu_print(MSG_PROMPT, "Enter head number?");
    if (!read_number(drive.max_head, track.head)) {
        kolmu_print(MSG_PROGRESS, "Bad value - try again\n");
        return false;
    }
    kolmu_print(MSG_PROMPT, "\nIs cylinder %ld head %ld correct <Y or N>?", track.cylinder, track.head);
    return operator_agrees();
}

}  // namespace

TestResult scan_for_defects() {
    // The list outlives a scan, so tracks from an earlier one would otherwise be formatted again.
    defect_count = 0;
    for (uint16_t i = 0; i < drive.track_bytes(); ++i) far_write_byte(write_buffer + i, kolmu_get_seed());
    // Writing has to be finished before the read pass, which compares what it finds. Formatting
    // waits until both passes have added to the list.
    if (sequential_pass("Write", write_step, OnFailure::stop) != test_passed) return test_failed;
    clear_progress();
    if (sequential_pass("Read", read_step, OnFailure::stop) != test_passed) return test_failed;
    clear_progress();
    return hd_format_defects();
}

// The operator leaves with Ctrl-Break.
TestResult enter_bad_tracks() {
    for (Track track;;) {
        // A rejected entry just leads to the next question; only a failed format returns.
        if (ask_for_track(track) && hd_format_track(track) != test_passed) return test_failed;
    }
}

// Tests 2 to 7 and 13 to 15: passes over the tracks of the test range.

#include <algorithm>

#include "common/patterns.h"
#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/settings.h"
#include "modules/storage/dskchk/tests.h"
#include "modules/storage/dskchk/tracks.h"

namespace {

constexpr int random_tag_checks = 100;

constexpr uint32_t pattern3_table[] = {
    0xB5ADADB5, 0x4A52524A, 0xEB6DB6EB, 0x14924914, 0x63B63B63, 0x9C49C49C, 0x2DB6DB2D, 0xD24924D2,
};

// Goes on after a failed track, so one run reports the bad tracks of the whole range; the result
// still remembers the failure.
TestResult whole_pass(const char* label, TestResult (*step)(Track)) {
    const TestResult result = sequential_pass(label, step, OnFailure::go_on);
    clear_progress();
    return result;
}

// Stops at the first failure. Reading back tracks that were never written would only add
// miscompares that say nothing about the disk.
bool write_pass_succeeds(TestResult (*step)(Track)) {
    if (sequential_pass("Write", step, OnFailure::stop) != test_passed) return false;
    clear_progress();
    return true;
}

// The positions are words of the write buffer, so a second pass finds the same ones.
TestResult random_pass(TestResult (*step)(Track)) {
    // The list of positions may take up no more than one track of the write buffer, whatever count
    // was asked for.
    const uint16_t count = std::min(settings.count, drive.track_words());
    fill_random_words(write_buffer, count, test_seed());
    TestResult result = test_passed;
    // Position i is read from the buffer just before its step, so a step must leave the write
    // buffer alone or the remaining positions change.
    for (uint16_t i = 0; i < count; ++i) result |= step(hd_random_track(far_read_word(write_buffer + 2 * i)));
    return result;
}

TestResult end_random_test(TestResult result) {
    trace(blank_progress_line);
    return result;
}

// After a failed read the buffer does not hold the track, so nothing is compared. The caller must
// have the expected data in the write buffer.
TestResult read_and_compare(Track track) {
    return hd_read_track(track) == test_passed ? hd_compare_track(track) : test_failed;
}

// A single transfer whose first bad status is final. It covers the whole track, so the report
// names no sector.
TestResult write_without_retry(Track track) {
    const uint8_t status = transfer_track(disk_write, track);
    return status == disk_ok ? test_passed
                             : report_bios_error(Error::bios_at_track, disk_write, status, track);
}

// Head h carries the seed's words rotated left by h bits. The heads come in ascending order.
void prepare_rotating_pattern(Track track) {
    if (track.head == 0) {
        fill_random_words(write_buffer, drive.track_words(), test_seed());
    } else {
        // Works on what the previous head left in the buffer. A skipped head, or anything else
        // written there in between, would give the wrong data for the rest of the cylinder.
        rotate_words_left(write_buffer, drive.track_words());
    }
}

// The tag is cut to its low 16 bits, so values come round again on a large drive. write_tags and
// check_tags both get it from here and so agree.
uint16_t address_tag(Track track, uint16_t slot) {
    return (track.cylinder * drive.max_head + track.head) * drive.sectors + slot;
}

// Slot 0 carries no tag.
TestResult write_tags(Track track) {
    // Slots count from 0 and BIOS sectors from 1: with 63 sectors, slots 1 to 62 are sectors 2 to
    // 63. The whole sector is filled with its tag.
    for (uint16_t slot = 1; slot < drive.sectors; ++slot) {
        fill_words(write_buffer + slot * sector_bytes, address_tag(track, slot), sector_bytes / 2);
    }
    return write_without_retry(track);
}

TestResult check_tags(Track track) {
    if (hd_read_track(track) != test_passed) return test_failed;
    TestResult result = test_passed;
    for (uint16_t slot = 1; slot < drive.sectors; ++slot) {
        // The first word stands for the sector; the rest of its contents is not compared.
        const uint16_t tag = far_read_word(read_buffer + slot * sector_bytes);
        // A tolerated sector could not be read correctly, so its tag proves nothing. If sector 5
        // is tolerated, slot 4 is passed over.
        if (tag == address_tag(track, slot) || slot + 1 == tolerated_sector) continue;
        result = report_test_error(Error::wrong_tag, address_tag(track, slot), tag, track.cylinder,
                                   track.head, slot);
    }
    return result;
}

uint32_t prepare_pattern3(Track track) {
    // All heads of a cylinder share a pattern, and neighbouring cylinders differ. Cylinder 10
    // takes entry 2, as 10 % 8 = 2.
    const uint32_t pattern = pattern3_table[track.cylinder % std::size(pattern3_table)];
    fill_pattern3(write_buffer, pattern, drive.track_bytes());
    return pattern;
}

TestResult check_pattern3(Track track) {
    if (hd_read_track(track) != test_passed) return test_failed;
    // The write buffer still holds the pattern of another track, and a miscompare report takes its
    // expected bytes from there.
    const uint32_t pattern = prepare_pattern3(track);
    // Has to come before the comparison, or the tolerated sector would be reported as a
    // miscompare.
    mask_tolerated_sector();
    const FarPtr difference = verify_pattern3(read_buffer, pattern, drive.track_bytes());
    // The pattern repeats every three bytes, so the start of the buffer shows what belongs at any
    // offset: 1000 % 3 = 1 gives the bytes from offset 1. This also leaves enough bytes to show
    // when the difference is at the very end of the track.
    return difference ? report_miscompare(track, difference.offset, write_buffer + difference.offset % 3)
                      : test_passed;
}

// Adds the track's 32-bit words to `sum`, which wraps on overflow. On a read error it returns
// false and leaves a partial sum that must not be compared.
bool add_cylinder(uint16_t cylinder, uint32_t& sum) {
    // A modulus of 0 or less would keep the loop from advancing, so the step is at least 1. A
    // modulus of 4 on a drive with max_head 15 reads heads 0, 4, 8 and 12, so the expected
    // checksum holds for one modulus only.
    const int head_step = std::max<int>(settings.modulus, 1);
    for (int head = 0; head <= drive.max_head; head += head_step) {
        trace("Checksum - Cylinder: %4d  Head: %2d\r", cylinder, head);
        if (hd_read_track({cylinder, static_cast<uint16_t>(head)}) != test_passed) return false;
        for (uint16_t offset = 0; offset < drive.track_bytes(); offset += 4)
            sum += far_read_dword(read_buffer + offset);
    }
    return true;
}

}  // namespace

TestResult verify_sequentially() { return whole_pass("Verify", hd_verify_track); }

TestResult read_sequentially() { return whole_pass("Read", hd_read_track); }

TestResult check_rotating_pattern() {
    const auto write = [](Track track) {
        prepare_rotating_pattern(track);
        return hd_write_track(track);
    };
    const auto check = [](Track track) {
        // Builds the expected data again from the same seed, in the same order of heads as the
        // write pass.
        prepare_rotating_pattern(track);
        return read_and_compare(track);
    };
    return write_pass_succeeds(write) ? whole_pass("Read", check) : test_failed;
}

TestResult verify_randomly() { return end_random_test(random_pass(hd_verify_track)); }

TestResult read_randomly() { return end_random_test(random_pass(hd_read_track)); }

TestResult write_and_read_randomly() {
    const TestResult written = random_pass([](Track track) {
        trace("Random Write - Cylinder: %6d  Head: %4d\n", track.cylinder, track.head);
        return hd_write_track(track);
    });
    // Runs even after failed writes. random_pass refills the buffer from the same seed, which
    // brings back both the positions and the data written, and a track drawn twice got the same
    // data both times.
    const TestResult read = random_pass([](Track track) {
        trace("Random Read/Compare - Cylinder: %6d  Head: %4d\n", track.cylinder, track.head);
        return read_and_compare(track);
    });
    return end_random_test(written | read);
}

TestResult check_checksum() {
    uint32_t sum = 0;
    bool readable = true;
    for (uint16_t cylinder = drive.first_cyl; readable && cylinder <= drive.last_cyl; ++cylinder) {
        // One line per ten cylinders, cut off at the end of the range: from 120 with a last
        // cylinder of 125 it shows 120 - 125. In verbose mode the trace in add_cylinder shows
        // progress instead.
        if (!verbose && cylinder % 10 == 0) {
            kolmu_print(MSG_PROGRESS, "Checksum Cylinders: %d - %d\r", cylinder,
                        std::min<int>(cylinder + 9, drive.last_cyl));
        }
        readable = add_cylinder(cylinder, sum);
    }
    clear_progress();
    if (!readable) return test_failed;
    return sum == settings.checksum ? test_passed
                                    : report_test_error(Error::checksum, sum, settings.checksum);
}

TestResult check_address_tags() {
    TestResult result = whole_pass("Write", write_tags);
    Track track = first_track();
    do {
        // The check works out each tag from the track alone, so it can visit tracks in another
        // order than they were written. The first track is checked before the first step forward.
        result |= check_tags(track);
    } while (hd_next_track_serpentine(track, "Read"));
    clear_progress();
    // These positions do not come from test_seed, so giving the printed seed again does not bring
    // them back.
    for (int i = 0; i < random_tag_checks; ++i) result |= check_tags(hd_random_track(kolmu_get_seed()));
    clear_progress();
    return result;
}

TestResult check_three_byte_patterns() {
    const auto write = [](Track track) {
        prepare_pattern3(track);
        return write_without_retry(track);
    };
    if (!write_pass_succeeds(write)) return test_failed;
    const TestResult result = sequential_pass("Read", check_pattern3, OnFailure::go_on);
    trace(blank_progress_line);
    return result;
}

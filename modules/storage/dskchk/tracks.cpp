/*
 * Moves whole tracks between the disk and two shared buffers, and narrows a failed transfer down
 * to a sector. The write, read and verify routines hand the status of transfer_track to
 * locate_failure. allocate_track_buffers has to succeed first, since the transfers and comparisons
 * use its buffers. A read may leave a tolerated sector behind, which hd_compare_track masks before
 * it compares. The stepping routines advance the caller's Track in place, and sequential_pass uses
 * one of them to drive a test step.
 */
#include "modules/storage/dskchk/tracks.h"

#include <array>

#include "common/patterns.h"
#include "modules/storage/dskchk/ecc.h"
#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/settings.h"

FarPtr write_buffer;
FarPtr read_buffer;
uint8_t tolerated_sector;

namespace {

constexpr uint32_t buffer_bytes = 0x8000;

FarPtr buffer_for(DiskFunction function) { return function == disk_write ? write_buffer : read_buffer; }

// Repeats the transfer one sector at a time, each at the start of the buffer, and reports the
// first that fails. If they all pass, the status of the whole track is reported instead, so an
// intermittent failure still fails the test.
TestResult locate_failure(DiskFunction function, Track track, uint8_t track_status) {
    if (track_status == disk_ok) return test_passed;
    for (uint8_t sector = 1; sector <= drive.sectors; ++sector) {
        const uint8_t status = hd_transfer(function, track, sector, 1, buffer_for(function));
        if (status != disk_ok)
            return report_bios_error(Error::bios_at_sector, function, status, track, sector);
    }
    return report_bios_error(Error::bios_not_on_retry, function, track_status, track);
}

}  // namespace

// Aligned to their size, because a controller that uses DMA refuses a transfer across a 64 KiB boundary.
TestResult allocate_track_buffers() {
    // Rounding up skips at most 0x7FFF bytes, so three lengths leave room for two aligned buffers.
    // A block at 0x23450 gives buffers at 0x28000 and 0x30000.
    const FarPtr block = far_alloc(3 * buffer_bytes);
    if (!block) return report_test_error(Error::no_track_buffers);
    write_buffer = FarPtr::from_linear((block.linear() + buffer_bytes - 1) & ~(buffer_bytes - 1));
    read_buffer = FarPtr::from_linear(write_buffer.linear() + buffer_bytes);
    return test_passed;
}

uint8_t transfer_track(DiskFunction function, Track track) {
    // Cleared before each transfer, so that a sector tolerated on an earlier track isn't masked on
    // this one.
    tolerated_sector = 0;
    return hd_transfer(function, track, 1, drive.sectors, buffer_for(function));
}

TestResult hd_write_track(Track track) {
    return locate_failure(disk_write, track, transfer_track(disk_write, track));
}

TestResult hd_read_track(Track track) {
    const uint8_t status = transfer_track(disk_read, track);
    if (status == disk_uncorrectable && settings.ignore_one_ecc) return hd_sector_ecc_scan(track);
    return locate_failure(disk_read, track, status);
}

TestResult hd_verify_track(Track track) {
    return locate_failure(disk_verify, track, transfer_track(disk_verify, track));
}

TestResult hd_format_track(Track track) {
    const uint8_t status = hd_format_as_bad(track, drive.sectors, write_buffer);
    return status == disk_ok ? test_passed
                             : report_bios_error(Error::bios_at_track, disk_format, status, track);
}

void mask_tolerated_sector() {
    // Sector numbers start at 1. For 0 the offset is meaningless, and the test below keeps it from
    // being used.
    const uint16_t offset = (tolerated_sector - 1) * sector_bytes;
    if (tolerated_sector != 0) far_copy(read_buffer + offset, write_buffer + offset, sector_bytes);
}

TestResult hd_compare_track(Track track) {
    mask_tolerated_sector();
    const FarPtr difference = compare_words(read_buffer, write_buffer, drive.track_bytes());
    return difference ? report_miscompare(track, difference.offset, write_buffer + difference.offset)
                      : test_passed;
}

TestResult report_miscompare(Track track, uint16_t offset, FarPtr expected) {
    const auto want = far_read<std::array<uint8_t, 4>>(expected);
    const auto got = far_read<std::array<uint8_t, 4>>(read_buffer + offset);
    return report_test_error(Error::disk_miscompare, want[0], want[1], want[2], want[3], got[0], got[1],
                             got[2], got[3], track.cylinder, track.head, offset / sector_bytes + 1,
                             offset % sector_bytes);
}

bool hd_next_track(Track& track, const char* label) {
    // With max_head 1, head 0 becomes 1 and the cylinder stays. Head 1 fails the comparison,
    // returns to 0 and moves the cylinder on. After the last track the cylinder is left one past
    // last_cyl.
    if (track.head++ < drive.max_head) return true;
    track.head = 0;
    kolmu_print(MSG_PROGRESS, "%s - Cylinder: %4d\r", label, track.cylinder);
    return track.cylinder++ < drive.last_cyl;
}

bool hd_next_track_serpentine(Track& track, const char* label) {
    kolmu_print(MSG_PROGRESS, "%s - Head: %2d  Cylinder: %4d\r", label, track.head, track.cylinder);
    // Even heads run towards last_cyl and odd ones back, and a head change keeps the cylinder. For
    // cylinders 0 to 2, head 0 takes 0, 1, 2 and head 1 takes 2, 1, 0.
    const bool inwards = track.head % 2 == 0;
    if (track.cylinder == (inwards ? drive.last_cyl : drive.first_cyl)) return track.head++ < drive.max_head;
    track.cylinder += inwards ? 1 : -1;
    return true;
}

Track hd_random_track(uint16_t random_word) {
    const uint16_t span = drive.last_cyl - drive.first_cyl;
    Track track = first_track();
    // A range of one cylinder has a span of 0, which must not reach the modulo.
    if (span != 0) track.cylinder += random_word % span;
    track.head = random_word % (drive.max_head + 1);
    trace("Random - Cylinder: %6d  Head: %4d\n", track.cylinder, track.head);
    return track;
}

TestResult sequential_pass(const char* label, TestResult (*step)(Track), OnFailure on_failure) {
    TestResult result = test_passed;
    Track track = first_track();
    do {
        // Failures accumulate, so under go_on a later good track can't hide an earlier bad one.
        result |= step(track);
    } while ((result == test_passed || on_failure == OnFailure::go_on) && hd_next_track(track, label));
    return result;
}

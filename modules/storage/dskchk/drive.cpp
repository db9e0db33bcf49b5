/*
 * Reads the drive's geometry from the BIOS, checks it against the settings and keeps it with the
 * cylinder range in the shared `drive`. hd_drive_setup then runs the reset, the ready test and the
 * controller diagnostic as far as the settings want them. `is_set_up` becomes true only after all
 * of this has passed.
 */
#include "modules/storage/dskchk/drive.h"

#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/settings.h"

Drive drive;

namespace {

constexpr int32_t megabyte_tolerance = 10;

TestResult report_geometry(const Geometry& found) {
    return report_test_error(Error::geometry, found.max_cylinder, found.max_head, found.sectors,
                             settings.cylinders, settings.heads, settings.sectors);
}

// Compares sizes in place of the exact geometry. For a setting of 504, anything from 494 to 514
// passes.
TestResult check_capacity(const Geometry& found) {
    const int32_t capacity = megabytes_of(found, found.max_cylinder + 1);
    if (__builtin_abs(capacity - settings.megabytes) > megabyte_tolerance) {
        return report_test_error(Error::capacity, found.max_cylinder, found.max_head, found.sectors,
                                 settings.megabytes);
    }
    trace("Megabyte check only\n");
    trace("BIOS value (%ld) compares with CFG value (%ld)\n", capacity, settings.megabytes);
    return test_passed;
}

// The order decides which check counts: self-sense and auto-configuration accept any geometry, a
// size in megabytes replaces the exact comparison, and only without one must all three values
// match.
TestResult hd_check_geometry(const Geometry& found) {
    if (during_self_sense()) return test_passed;
    if (settings.auto_configure) {
        trace("Auto-config active, drive parameters not checked\n");
        return test_passed;
    }
    if (settings.megabytes != 0) return check_capacity(found);
    // The settings are compared with the highest cylinder and head numbers, not with counts.
    const bool matches = found.max_cylinder == settings.cylinders && found.max_head == settings.heads &&
                         found.sectors == settings.sectors;
    return matches ? test_passed : report_geometry(found);
}

// An unwanted step counts as passed. `skipped_line` is a format that receives the drive number.
bool setup_step(bool wanted, DiskFunction function, const char* skipped_line) {
    if (!wanted) trace(skipped_line, settings.drive_number);
    const uint8_t status = wanted ? hd_bios_call(function) : uint8_t{disk_ok};
    if (status != disk_ok) report_bios_error(Error::bios, function, status);
    return status == disk_ok;
}

}  // namespace

int32_t megabytes_of(const Geometry& geometry, int cylinders) {
    constexpr int sectors_per_megabyte = 2048;
    // Highest head 15 means 16 heads: 1024 cylinders with 63 sectors give 1032192 / 2048 = 504.
    // The division rounds down.
    return cylinders * (geometry.max_head + 1) * geometry.sectors / sectors_per_megabyte;
}

TestResult hd_drive_setup() {
    // Cleared first, so that no early return leaves the mark of an earlier setup.
    drive.is_set_up = false;
    Geometry found;
    if (const uint8_t status = hd_read_geometry(found))
        return report_bios_error(Error::bios, disk_parameters, status);
    if (hd_check_geometry(found) != test_passed) return test_failed;

    // The BIOS drops a cylinder's bits above the tenth, so a range beyond the drive would land on its start.
    const uint16_t last_cyl = settings.lastcyl != 0 ? settings.lastcyl : found.max_cylinder;
    // A `lastcyl` of 0 has stood for the drive's last cylinder. Equal ends are allowed and give a
    // range of one cylinder.
    if (settings.firstcyl > last_cyl || last_cyl > found.max_cylinder) return report_geometry(found);
    drive = {found, settings.firstcyl, last_cyl};
    trace("Drive configured as %d Cylinders, %d Heads, %d Sectors\n", drive.max_cylinder, drive.max_head,
          drive.sectors);
    trace("First Cylinder %d, Last Cylinder %d\n", drive.first_cyl, drive.last_cyl);

    // The first step that fails keeps the later ones from running.
    drive.is_set_up =
        setup_step(!settings.no_reset, disk_reset, "Reset Fixed Disk (0x00) skipped, drive %u\n") &&
        setup_step(settings.test_ready, disk_ready, "Test for Drive Ready (0x10) skipped, drive %u\n") &&
        setup_step(settings.enable_cid, disk_diagnostic,
                   "Controller Internal Diagnostic (0x14) skipped, drive %u\n");
    return passed_if(drive.is_set_up);
}

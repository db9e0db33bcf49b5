#include "modules/storage/dskchk/drive.h"

#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/settings.h"
#include "runtime/format.h"

Drive drive;

namespace {

constexpr uint16_t drives_searched = 16;
constexpr uint8_t checksum_test = 13;
constexpr int32_t megabyte_tolerance = 10;

int32_t megabytes_of(const Geometry& geometry, int cylinders) {
    constexpr int sectors_per_megabyte = 2048;
    return cylinders * (geometry.max_head + 1) * geometry.sectors / sectors_per_megabyte;
}

TestResult report_geometry(const Geometry& found) {
    return report_test_error(Error::geometry, found.max_cylinder, found.max_head, found.sectors,
                             settings.cylinders, settings.heads, settings.sectors);
}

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

TestResult hd_check_geometry(const Geometry& found) {
    if (during_self_sense()) return test_passed;
    if (settings.auto_configure) {
        trace("Auto-config active, drive parameters not checked\n");
        return test_passed;
    }
    if (settings.megabytes != 0) return check_capacity(found);
    const bool matches = found.max_cylinder == settings.cylinders && found.max_head == settings.heads &&
                         found.sectors == settings.sectors;
    return matches ? test_passed : report_geometry(found);
}

bool setup_step(bool wanted, DiskFunction function, const char* skipped_line) {
    if (!wanted) trace(skipped_line, settings.drive_number);
    const uint8_t status = wanted ? hd_bios_call(function) : uint8_t{disk_ok};
    if (status != disk_ok) report_bios_error(Error::bios, function, status);
    return status == disk_ok;
}

// A drive that has the BIOS extensions may lack the ready test and the diagnostic.
bool drive_answers() {
    if (hd_bios_call(disk_reset) != disk_ok) return false;
    if (!settings.test_ready || hd_bios_call(disk_ready) == disk_ok) return true;
    if (!hd_has_extensions()) return false;
    settings.test_ready = settings.enable_cid = false;
    return true;
}

void hd_record_drive(const Geometry& found) {
    const Track beyond_last = {static_cast<uint16_t>(found.max_cylinder + 1), 0};
    const int extra = hd_transfer(disk_verify, beyond_last, 0, 1, {}) == disk_ok ? 1 : 2;
    kolmu_write_string(
        display_file, ShortText("Hard Drive %d", settings.drive_number),
        ShortText("Cylinders:%d Heads:%d Sectors:%d  Total Size:%ldMB", found.max_cylinder + 2,
                  found.max_head + 1, found.sectors, megabytes_of(found, found.max_cylinder + extra)));
    if (settings.clone) kolmu_write_string(selfsense_file, "clone", "no");
    kolmu_write_int(selfsense_file, "drive_number", settings.drive_number, Radix::decimal);
    kolmu_write_int(selfsense_file, "heads", found.max_head, Radix::decimal);
    kolmu_write_int(selfsense_file, "cylinders", found.max_cylinder, Radix::decimal);
    kolmu_write_int(selfsense_file, "sectors", found.sectors, Radix::decimal);
    kolmu_write_string(selfsense_file, "enable_cid", settings.enable_cid ? "yes" : "no");
    kolmu_write_string(selfsense_file, "test_ready", settings.test_ready ? "yes" : "no");
    kolmu_drop_test(checksum_test);  // self-sense cannot know the checksum to expect
}

}  // namespace

TestResult hd_drive_setup() {
    drive.is_set_up = false;
    Geometry found;
    if (const uint8_t status = hd_read_geometry(found))
        return report_bios_error(Error::bios, disk_parameters, status);
    if (hd_check_geometry(found) != test_passed) return test_failed;

    // The BIOS drops a cylinder's bits above the tenth, so a range beyond the drive would land on its start.
    const uint16_t last_cyl = settings.lastcyl != 0 ? settings.lastcyl : found.max_cylinder;
    if (settings.firstcyl > last_cyl || last_cyl > found.max_cylinder) return report_geometry(found);
    drive = {found, settings.firstcyl, last_cyl};
    trace("Drive configured as %d Cylinders, %d Heads, %d Sectors\n", drive.max_cylinder, drive.max_head,
          drive.sectors);
    trace("First Cylinder %d, Last Cylinder %d\n", drive.first_cyl, drive.last_cyl);

    drive.is_set_up =
        setup_step(!settings.no_reset, disk_reset, "Reset Fixed Disk (0x00) skipped, drive %u\n") &&
        setup_step(settings.test_ready, disk_ready, "Test for Drive Ready (0x10) skipped, drive %u\n") &&
        setup_step(settings.enable_cid, disk_diagnostic,
                   "Controller Internal Diagnostic (0x14) skipped, drive %u\n");
    return passed_if(drive.is_set_up);
}

TestResult hd_self_sense() {
    const uint16_t wanted = settings.drive_number;
    int recorded = 0;
    for (settings.drive_number = 0; settings.drive_number < drives_searched; ++settings.drive_number) {
        Geometry found;
        if (!drive_answers() || hd_read_geometry(found) != disk_ok) continue;
        if (!settings.clone && settings.drive_number != wanted) continue;
        if (recorded++ > 0) kolmu_new_instance();
        hd_record_drive(found);
    }
    return passed_if(recorded > 0);
}

// Test 0: finds the BIOS's fixed disks and records their geometry.

#include "modules/storage/dskchk/drive.h"
#include "modules/storage/dskchk/settings.h"
#include "modules/storage/dskchk/tests.h"
#include "runtime/format.h"

namespace {

// Drive numbers 0 to 15 are tried; a gap does not end the search.
constexpr uint16_t drives_searched = 16;
// Has to stay the number that main.cpp's test table gives check_checksum.
constexpr uint8_t checksum_test = 13;

// A drive that has the BIOS extensions may lack the ready test and the diagnostic.
bool drive_answers() {
    if (hd_bios_call(disk_reset) != disk_ok) return false;
    if (!settings.test_ready || hd_bios_call(disk_ready) == disk_ok) return true;
    if (!hd_has_extensions()) return false;
    // Changes the settings themselves, so that hd_record_drive writes "no" for both and later runs
    // do not ask the drive for what it lacks.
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
    // The record describes one drive. With clone off, the search in hd_self_sense keeps to
    // drive_number.
    if (settings.clone) kolmu_write_string(selfsense_file, "clone", "no");
    kolmu_write_int(selfsense_file, "drive_number", settings.drive_number, Radix::decimal);
    // Heads and cylinders are recorded as the highest numbers the BIOS reports, not as counts,
    // because Settings holds them in that form. A max_head of 15 is displayed as 16 heads but
    // recorded as 15.
    kolmu_write_int(selfsense_file, "heads", found.max_head, Radix::decimal);
    kolmu_write_int(selfsense_file, "cylinders", found.max_cylinder, Radix::decimal);
    kolmu_write_int(selfsense_file, "sectors", found.sectors, Radix::decimal);
    kolmu_write_string(selfsense_file, "enable_cid", settings.enable_cid ? "yes" : "no");
    kolmu_write_string(selfsense_file, "test_ready", settings.test_ready ? "yes" : "no");
    kolmu_drop_test(checksum_test);  // self-sense cannot know the checksum to expect
}

}  // namespace

TestResult hd_self_sense() {
    // Saved first, because the loop counts in the setting itself: the probing calls are given no
    // drive number, and hd_record_drive takes it from there.
    const uint16_t wanted = settings.drive_number;
    int recorded = 0;
    for (settings.drive_number = 0; settings.drive_number < drives_searched; ++settings.drive_number) {
        Geometry found;
        if (!drive_answers() || hd_read_geometry(found) != disk_ok) continue;
        if (!settings.clone && settings.drive_number != wanted) continue;
        // The first drive uses the instance that already exists. Three recorded drives therefore
        // open two new ones.
        if (recorded++ > 0) kolmu_new_instance();
        hd_record_drive(found);
    }
    return passed_if(recorded > 0);
}

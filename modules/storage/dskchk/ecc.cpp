#include "modules/storage/dskchk/ecc.h"

#include "common/environment_block.h"
#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/tracks.h"
#include "runtime/format.h"

namespace {

constexpr char ecc_variable[] = "ECC_ERROR";
constexpr char ecc_format[] =
    "%s Single Sector ECC occured at\n     location: Cylinder: %d  Head: %d  Sector: %d";
constexpr auto names = EnvironmentBlock::Names::upper_case;
constexpr size_t record_size = 256;

// Interpreters differ in which of the two leads to the block that a batch file sees.
void hd_env_set_both(const char* name, const char* value) {
    EnvironmentBlock::of_root_parent(names).set(name, value);
    EnvironmentBlock::of_interrupt_2e_owner(names).set(name, value);
}

void remember_ecc_error(Track track, uint8_t sector) {
    kolmu_print(MSG_LOG, ecc_format, "007ecc,0,0,0,0, Unreported", track.cylinder, track.head, sector);
    char ecc_record[record_size];
    format_text(ecc_record, ecc_format, "\nPrevious", track.cylinder, track.head, sector);
    hd_env_set_both(ecc_variable, ecc_record);
}

}  // namespace

const char* hd_previous_ecc() {
    static char previous[record_size];
    previous[0] = '\0';
    if (const FarPtr value = EnvironmentBlock::of_root_parent(names).find(ecc_variable)) {
        far_copy_text(to_far(previous), value, sizeof previous);
    }
    hd_env_set_both(ecc_variable, "");
    return previous;
}

TestResult hd_sector_ecc_scan(Track track) {
    constexpr int sector_unknown = 0;
    if (const char* previous = hd_previous_ecc(); *previous != '\0') {
        return report_test_error(Error::second_ecc, track.cylinder, track.head, sector_unknown, previous);
    }
    uint8_t found = 0;
    for (uint8_t sector = 1; sector <= drive.sectors; ++sector) {
        const uint8_t status =
            hd_transfer(disk_read, track, sector, 1, read_buffer + (sector - 1) * sector_bytes);
        if (status == disk_uncorrectable && found == 0) {
            found = sector;
        } else if (status != disk_ok) {
            return report_bios_error(Error::bios_at_sector, disk_read, status, track, sector);
        }
    }
    if (found == 0) return report_bios_error(Error::bios_not_on_retry, disk_read, disk_uncorrectable, track);
    remember_ecc_error(track, found);
    tolerated_sector = found;
    return test_passed;
}

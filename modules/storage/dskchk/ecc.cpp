#include "modules/storage/dskchk/ecc.h"

#include <optional>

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

// This run's tolerated sector. The environment may have no room for the record, and only here is its place
// known, so that a later read of the same sector is not taken for a second error.
struct Tolerated {
    Track track;
    uint8_t sector;
};
std::optional<Tolerated> tolerated;

void format_ecc_record(std::span<char> record, const Tolerated& ecc) {
    format_text(record, ecc_format, "\nPrevious", ecc.track.cylinder, ecc.track.head, ecc.sector);
}

void remember_ecc_error(Track track, uint8_t sector) {
    kolmu_print(MSG_LOG, ecc_format, "007ecc,0,0,0,0, Unreported", track.cylinder, track.head, sector);
    tolerated = Tolerated{track, sector};
    char ecc_record[record_size];
    format_ecc_record(ecc_record, *tolerated);
    hd_env_set_both(ecc_variable, ecc_record);
}

TestResult report_second_ecc(Track track, uint8_t sector) {
    return report_test_error(Error::second_ecc, track.cylinder, track.head, sector, hd_previous_ecc());
}

}  // namespace

const char* hd_previous_ecc() {
    static char previous[record_size];
    previous[0] = '\0';
    if (const FarPtr value = EnvironmentBlock::of_root_parent(names).find(ecc_variable)) {
        far_copy_text(to_far(previous), value, sizeof previous);
    } else if (tolerated) {
        format_ecc_record(previous, *tolerated);
    }
    tolerated.reset();
    hd_env_set_both(ecc_variable, "");
    return previous;
}

TestResult hd_sector_ecc_scan(Track track) {
    constexpr int sector_unknown = 0;
    // On the track of this run's tolerated sector, that sector may fail again; any other is a second error.
    const bool known_track = tolerated && tolerated->track == track;
    const uint8_t known_sector = known_track ? tolerated->sector : 0;
    if (!known_track) {
        if (const char* previous = hd_previous_ecc(); *previous != '\0') {
            return report_test_error(Error::second_ecc, track.cylinder, track.head, sector_unknown, previous);
        }
    }
    uint8_t found = 0;
    for (uint8_t sector = 1; sector <= drive.sectors; ++sector) {
        const uint8_t status =
            hd_transfer(disk_read, track, sector, 1, read_buffer + (sector - 1) * sector_bytes);
        if (status == disk_ok) continue;
        if (status == disk_uncorrectable && found == 0 && (!known_track || sector == known_sector)) {
            found = sector;
        } else if (status == disk_uncorrectable && known_track) {
            return report_second_ecc(track, sector);
        } else {
            return report_bios_error(Error::bios_at_sector, disk_read, status, track, sector);
        }
    }
    if (found == 0) return report_bios_error(Error::bios_not_on_retry, disk_read, disk_uncorrectable, track);
    if (!known_track) remember_ecc_error(track, found);
    tolerated_sector = found;
    return test_passed;
}

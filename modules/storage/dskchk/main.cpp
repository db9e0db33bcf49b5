// dskchk: tests a fixed disk through the BIOS, and the media of a ZIP drive.

#include "common/parameters.h"
#include "modules/storage/dskchk/settings.h"
#include "modules/storage/dskchk/tests.h"
#include "modules/storage/dskchk/tracks.h"

namespace {

TestResult last_result = test_passed;

constexpr Test tests[] = {
    {0, [] { return last_result; }},  // self-sense is a run of its own
    {1, [] { return test_passed; }},  // the drive set-up is the test
    {2, verify_sequentially},
    {3, read_sequentially},
    {4, check_rotating_pattern},
    {5, verify_randomly},
    {6, read_randomly},
    {7, write_and_read_randomly},
    {8, check_dos_files},
    {9, scan_for_defects},
    {10, save_partition_sectors},
    {11, restore_partition_sectors},
    {12, enter_bad_tracks},
    {13, check_checksum},
    {14, check_address_tags},
    {15, check_three_byte_patterns},
    {16, check_zip_media},
    {17, eject_zip_media},
};

// New ZIP media may have failed its set-up; nothing may then work from the old geometry.
TestResult run_on_a_drive_that_is_set_up(TestFunction test) {
    const bool needs_setup =
        !drive.is_set_up && !during_self_sense() && test != check_zip_media && test != eject_zip_media;
    last_result = needs_setup && hd_drive_setup() != test_passed ? test_failed : test();
    return last_result;
}

void cleanup(uint16_t) { hd_bios_call(disk_reset); }

}  // namespace

int main() {
    kolmu_register(cleanup);
    hd_read_params();
    verbose = find_switch("/V");
    test_number = kolmu_next_test();
    if (during_self_sense()) return hd_self_sense();
    if (hd_drive_setup() != test_passed || allocate_track_buffers() != test_passed) {
        kolmu_report_result(test_failed, test_number);
        return test_failed;
    }
    const uint8_t exit_code = run_tests(
        {.tests = tests, .exit_rule = ExitRule::last_result, .run_test = run_on_a_drive_that_is_set_up},
        test_number);
    cleanup(exit_code);
    return exit_code;
}

// raidchk: tests a DAC960 PCI RAID controller and the drives behind it.

#include "modules/storage/pci_adapter/checked_pci.h"
#include "modules/storage/raidchk/blink.h"
#include "modules/storage/raidchk/dac960.h"
#include "modules/storage/raidchk/disks.h"
#include "modules/storage/raidchk/drive_identity.h"
#include "modules/storage/raidchk/enquiry.h"
#include "modules/storage/raidchk/firmware.h"
#include "modules/storage/raidchk/messages.h"
#include "modules/storage/raidchk/rom_config.h"
#include "runtime/program.h"

namespace {

// Used both to record the identifiers and to check them, so the two sides cannot drift apart.
constexpr char vendor_key[] = "MYLEX_CONTROLLER_VENDOR_ID";
constexpr char device_key[] = "DAC960_DEVICE_ID";

// What end_run leaves the program with. It stays test_passed until a test has returned.
TestResult last_result = test_passed;
// Lets dac_cleanup know that a disk test was under way and the controller needs a reset.
bool dac_disk_running;

// The package has to name this vendor and one of the two known devices before the controller is
// looked for, so a wrong package is reported as such and not as missing hardware.
TestResult dac_init_controller() {
    if (!aic78_pci_report()) return report(failure::no_pci_bios);
    uint16_t vendor_id, device_id;
    if (!require(vendor_key, vendor_id, failure::no_vendor_key)) return test_failed;
    if (vendor_id != dac_vendor_id) return report(failure::wrong_vendor, vendor_id);
    if (!require(device_key, device_id, failure::no_device_key)) return test_failed;
    if (device_id != dac_first_device_id && device_id != dac_second_device_id)
        return report(failure::wrong_device, device_id);
    return dac_locate(device_id) ? test_passed : report(failure::initialisation);
}

TestResult dac_self_sense() {
    if (!dac_locate(dac_first_device_id)) return test_failed;
    // Switches the tests called below from comparing to recording, and so has to be set before
    // them.
    dac_record_mode = true;
    if (fetch_enquiries() != test_passed) return test_failed;
    record_enquiries();
    // Copied before the tests below run, so record_drives works with the counts of this fetch
    // whatever they do to the shared record.
    const uint8_t channels = enquiry2.channels;
    const uint8_t targets = enquiry2.targets;
    // When one of these fails, test 23 or 22 later reports the missing record.
    test_rom_configuration();
    test_flash_checksum();
    dac_record_mode = false;

    kolmu_write_string(display_file, "DAC960PL:", "Found");
    kolmu_write_int(selfsense_file, vendor_key, dac_vendor_id, Radix::hex);
    kolmu_write_int(selfsense_file, device_key, dac_device_id, Radix::hex);
    const auto revision = aic78_pci_read_byte(dac_location, pci_revision_register);
    if (!revision) return test_failed;
    kolmu_write_int(selfsense_file, "DAC_HARDWARE_REV", *revision, Radix::hex);
    // The drives come last, and their result becomes the result of the whole self-sense.
    return record_drives(channels, targets);
}

// Interrupts are enabled again whether the test passed or failed.
template <TestFunction test>
TestResult then_enable_interrupts() {
    const TestResult result = test();
    dac_interrupts_enable();
    return result;
}

// Recording is off only while the test runs. Afterwards it is on, whatever it was before, and
// check_cache_size goes by that setting too.
template <TestFunction test>
TestResult comparing() {
    dac_record_mode = false;
    const TestResult result = test();
    dac_record_mode = true;
    return result;
}

// Adds the test's summary line to whatever the test reported itself.
template <TestFunction test>
TestResult with_summary() {
    const TestResult result = test();
    if (result != test_passed) report_summary();
    return result;
}

TestResult end_run() { exit_program(last_result); }

void reset_after_disk_test() {
    dac_interrupts_enable();
    // Cleared before the reset, so that a cleanup from here on does not reset the controller for
    // the disk test again.
    dac_disk_running = false;
    dac_controller_reset();
}

// The flag is up for the whole of test_disks, so an interrupted run still gets its controller
// reset by dac_cleanup.
TestResult disk_test() {
    dac_disk_running = true;
    const TestResult result = test_disks();
    kolmu_print(MSG_PROGRESS, "\n");
    if (result != test_passed) {
        reset_after_disk_test();
        report_summary();
    }
    reset_after_disk_test();
    return result;
}

// A controller that did not confirm the switch may have made it all the same, so it is always told to leave.
TestResult diagnostic() {
    const bool passed = dac_enter_diag_mode() && run_firmware_diagnostic() == test_passed;
    if (!passed) report_summary();
    const bool left = dac_leave_diag_mode();
    // A diagnostic that failed has had its summary already; this one is for a pass spoilt by a
    // failure to leave the mode.
    if (passed && !left) report_summary();
    return passed_if(passed && left);
}

// A wrong cache size ends the program, not just the test, before the controller is put into
// diagnostic mode.
TestResult ram_diagnostic() {
    if (check_cache_size() != test_passed) exit_program(test_failed);
    return diagnostic();
}

TestResult invalid_test() { return report(failure::invalid_test, module_title, test_number); }

// clang-format off
constexpr Test tests[] = {
    {0, then_enable_interrupts<dac_self_sense>},
    {1, then_enable_interrupts<comparing<test_enquiry>>},
    {2, dac_test_registers},
    {3, then_enable_interrupts<test_drive_identities>},
    {4, end_run},
    {5, disk_test},
    {6, ram_diagnostic}, {7, ram_diagnostic}, {8, ram_diagnostic},
    {9, diagnostic},  {10, diagnostic}, {11, diagnostic}, {12, diagnostic}, {13, diagnostic},
    {14, diagnostic}, {15, diagnostic}, {16, diagnostic}, {17, diagnostic}, {18, diagnostic},
    {19, diagnostic}, {20, diagnostic}, {21, diagnostic},
    {22, with_summary<comparing<test_flash_checksum>>},
    {23, with_summary<comparing<test_rom_configuration>>},
    {24, with_summary<test_channel_blink>},
};
// clang-format on

TestResult initialise_and_run(TestFunction test) {
    dac_start_step();
    // Self-sense locates the controller itself, because it cannot count on keys that it has yet to
    // write. Ending the run and refusing a test number need no controller.
    const bool needs_controller = test_number != self_sense_test && test != end_run && test != invalid_test;
    if (needs_controller && dac_init_controller() != test_passed) exit_program(test_failed);
    // Stored only once the test has returned, so end_run still sees the result of the test before
    // it.
    return last_result = test();
}

// Drops a pending interrupt, then resets the controller if a disk test was running, and only then
// brings it back to idle. Interrupts are enabled even if that fails, but completion is announced
// only when it worked.
void dac_cleanup(uint16_t) {
    kolmu_print(MSG_PROGRESS, "\n**Clean up procedure is in Progress**\n");
    dac_abandon_interrupt();
    if (dac_disk_running) dac_controller_reset();
    const bool idle = dac_return_to_idle();
    dac_interrupts_enable();
    if (idle) kolmu_print(MSG_PROGRESS, "**Clean up procedure is Complete **\n");
}

}  // namespace

int main() {
    // Registered before any test runs, so the cleanup is in place from the first command on.
    kolmu_register(dac_cleanup);
    verbose = kolmu_get_verbose();
    read_module_title(80);
    // Each test goes through initialise_and_run, which is where the controller is set up and
    // last_result is kept.
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .invalid_test = invalid_test,
        .run_test = initialise_and_run,
    });
}

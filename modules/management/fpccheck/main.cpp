// fpccheck: tests the front panel controller through the BMC.

#include "common/parameters.h"
#include "common/system_ports.h"
#include "modules/management/bmc/commands.h"
#include "modules/management/bmc/eeprom.h"
#include "modules/management/controller/required.h"
#include "modules/management/fpccheck/fpc.h"
#include "modules/management/fpccheck/messages.h"
#include "modules/management/fpccheck/operator_tests.h"
#include "modules/management/front_panel/checks.h"
#include "modules/management/front_panel/operator_actions.h"
#include "runtime/text.h"

namespace {

constexpr char interface_key[] = "I2C_INTERFACE";
constexpr char rom_checksum_key[] = "FPC_ROM_CHECKSUM";

// Leaves out bit 7 only. The mask is recorded beside the status and not applied to it: a status of
// 0xC1 is written whole, with 0x7F as its mask.
constexpr uint8_t recorded_chassis_mask = 0x7F;

// Packages in the field have this spelling.
constexpr char torvek_value[] = "TORRVEK";

void record(const char* key, uint16_t value) { kolmu_write_int(selfsense_file, key, value, Radix::hex); }

// Shows the operator whether a BMC is present, then records which kind it is. The display can say
// "Supported" and the result still be false, when the BMC is there but does not give its ID. The
// interface key is then not written.
bool sense_interface() {
    constexpr const char* label = "RAVLUX/TORVEK/BMC I2C Interface:  ";
    const bool absent = smic_bmc_absent();
    const char* verdict = absent ? "Not Supported" : "Supported";
    trace("%s%s\n", label, verdict);
    kolmu_write_string(display_file, label, verdict);
    if (absent || !identify_interface()) return false;
    kolmu_write_string(selfsense_file, interface_key, torvek_mode ? torvek_value : "RAVLUX");
    return true;
}

// Fills the self-sense file with what this machine has, under the keys that later tests read as
// their expected values. It stops before recording anything about the controller unless the device
// answers with the expected ID.
TestResult fpc_self_sense() {
    if (!sense_interface()) return test_failed;
    const auto device = fpc_read_device_id();
    const bool found = device && device->id == fpc_device_id;
    const char* failure = device ? "Incorrect I2C ID Found" : "Not Found";
    kolmu_write_string(display_file, "(I2C) Front Panel Controller:", found ? "Found" : failure);
    if (!found) return test_failed;

    record("FP_ID_ALLOWED_00", device->id);
    record("FP_REV_ALLOWED_00", device->revision);
    record("FP_FIRMWARE_ALLOWED_00", device->firmware());
    // The checksum and the chassis status are extras: when one cannot be read its keys are left
    // out, and the self-sense still passes.
    if (const auto checksum = fpc_read_rom_checksum()) record(rom_checksum_key, *checksum);
    if (const auto status = fpc_read_chassis()) {
        record("chassis_status", *status);
        record("chassis_status_mask", recorded_chassis_mask);
    }
    return test_passed;
}

TestResult check_self_test() {
    const auto status = fpc_run_self_test();
    // An empty status was already reported by the read, so it only becomes a failure here.
    return status ? judge_self_test(*status, PanelError::self_test_failed) : test_failed;
}

TestResult check_chassis_status() {
    const ExpectedChassis expected = ExpectedChassis::read();
    const auto status = fpc_read_chassis();
    if (!status) return test_failed;
    trace("Chassis Status = 0x%Xh\tMask = 0x%Xh\n", *status, expected.mask);
    return expected.judge(*status);
}

TestResult check_secure_mode() {
    // The controller may be in secure mode even when the way in seemed to fail.
    const TestResult entered = fpc_secure_on();
    // The | evaluates both sides, so secure mode is left whatever the first half gave, and a
    // failure in either half fails the test.
    return entered | fpc_secure_off();
}

// The expected value is read as hex, the default radix of require_int. It is fetched before the
// controller is asked, so a missing key costs no BMC exchange.
TestResult check_rom_checksum() {
    uint16_t expected;
    if (!require_int(rom_checksum_key, expected)) return test_failed;
    const auto checksum = fpc_read_rom_checksum();
    if (!checksum) return test_failed;
    trace("ROM Checksum = 0x%Xh\n", *checksum);
    if (*checksum != expected) return report_test_error(Error::bad_rom_checksum, expected, *checksum);
    delay_seconds(3);
    return test_passed;
}

// Pairs each test number with its routine. Test 10 leaves the controller in test mode on purpose;
// test 5 ends that, or else fpc_cleanup does, through the pending flag. Tests 16 to 18 differ only
// in the switch number, and 19 and 20 only in the position they expect.
constexpr Test tests[] = {
    {0, fpc_self_sense},
    {1, [] { return check_identity(panel_id_check, fpc_read_device_id); }},
    {2, [] { return check_identity(panel_revision_check, fpc_read_device_id); }},
    {3, [] { return check_identity(panel_firmware_check, fpc_read_device_id); }},
    {4, fpc_warm_reset},
    {5, fpc_cold_reset},
    {6, check_self_test},
    {7, check_chassis_status},
    {8, check_secure_mode},
    {9, check_rom_checksum},
    {10, fpc_enter_test_mode},
    {11, ask_about_power_led},
    {12, check_fail_led},
    {13, check_power_button},
    {14, check_reset_button},
    {15, [] { return eeprom_test_cells(FPC_ADDR, "EEPROM_START", "EEPROM_END"); }},
    {16, [] { return check_switch_operated(0); }},
    {17, [] { return check_switch_operated(1); }},
    {18, [] { return check_switch_operated(2); }},
    {19, [] { return check_intrusion_switch(true); }},
    {20, [] { return check_intrusion_switch(false); }},
    {21, check_nmi_button},
};

TestResult fpc_init() {
    // Registered ahead of the first BMC exchange, so the clean-up is in place before a test can
    // change the panel.
    kolmu_register(fpc_cleanup);
    read_management_settings();
    fpc_randomize = param_is_yes("randomize").value_or(false);
    operator_time_out = param_int_or("TIME_OUT", 30, Radix::decimal);
    char interface[16];
    // A configured interface is taken at its word and the BMC is not asked. Only a value that
    // starts with torvek_value, in upper or lower case, selects torvek_mode; every other value
    // clears it. Without the key the BMC's own ID decides.
    if (kolmu_param_string(interface_key, interface)) {
        torvek_mode = starts_with_ignoring_case(interface, torvek_value);
    } else if (!identify_interface()) {
        return report_test_error(Error::bmc_refused, "send request", bmc_get_device_id, test_failed,
                                 "Invalid SMM Message Status");
    }
    return test_passed;
}

}  // namespace

int main() {
    // A failed start does not return from here. It goes to run_tests as the initial exit code.
    const TestResult start_up = fpc_init();
    return run_tests({.tests = tests, .exit_rule = ExitRule::last_result, .initial_exit_code = start_up});
}

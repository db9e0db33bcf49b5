// fpcheck: tests the Fenwo front panel, directly on the I2C bus.

#include "common/parameters.h"
#include "modules/management/controller/required.h"
#include "modules/management/fpcheck/buttons.h"
#include "modules/management/fpcheck/leds.h"
#include "modules/management/fpcheck/messages.h"
#include "modules/management/fpcheck/panel_controller.h"
#include "modules/management/fpcheck/secure_mode.h"
#include "modules/management/front_panel/checks.h"
#include "modules/management/front_panel/operator_actions.h"
#include "modules/management/nmi/nmi_hook.h"
#include "modules/management/pcf8584/panel_bus.h"
#include "runtime/poll.h"

namespace {

// Runs the numbered front panel tests and puts the machine back afterwards. main reads the
// settings, then hands run_tests the test table, a wrapper that keeps the latest outcome in
// last_result, and fp_cleanup as the step after a test. The tests that talk to the panel go
// through fp_command and its relatives, which report their own failures, so callers here just pass
// the result on. panel_found links the self-sense to the clean-up: it starts true, so the cold
// reset is sent unless a probe has failed.
bool panel_found = true;
TestResult last_result;

void record(const char* key, uint16_t value) { kolmu_write_int(selfsense_file, key, value, Radix::hex); }

TestResult fp_self_sense() {
    panel_found = true;
    fpbus_init();
    DeviceId device;
    const I2cResult result = fp_probe(FP_ADDR, device);
    panel_found = result.ok();
    if (panel_found) {
        kolmu_print(MSG_DETAIL, "Found Fenwo Front Panel\n");
    } else {
        // Code and stage share one number, with the stage in the low byte: code 3 at stage 1
        // prints as 301.
        kolmu_print(MSG_DETAIL, "Did not find Front Panel, for Fenwo.\nError Code: %X\n",
                    result.code << 8 | result.stage);
    }
    kolmu_write_string(display_file, "Front-Panel (I2C):", panel_found ? "Found" : "Not Found");
    if (!panel_found) return test_failed;

    // These keys are what the allowed lists of tests 17 to 19 give for entry 0:
    // "fp_id_allowed_%02d" becomes fp_id_allowed_00.
    record("fp_id_allowed_00", device.id);
    record("fp_rev_allowed_00", device.revision);
    record("fp_firmware_allowed_00", device.firmware());
    // An unreadable status has been reported by fp_read_chassis, but it does not fail the
    // self-sense; the two keys are left out.
    if (const std::optional<uint16_t> status = fp_read_chassis()) {
        record("chassis_status", *status);
        record("chassis_status_mask", ExpectedChassis::default_mask);
    }
    return test_passed;
}

TestResult disabled_test() {
    kolmu_print(MSG_DETAIL, "TEST HAS BEEN DISABLED. COMMAND NO LONGER EXITS IN FIRMWARE\n");
    return test_passed;
}

// Test 21 does nothing, and must not hide an earlier failure from the exit code.
TestResult repeat_last_result() { return last_result; }

TestResult read_chassis() { return passed_if(fp_read_chassis().has_value()); }
TestResult fp_mfg_mode() { return fp_command(oem_manufacturing_mode); }
TestResult fp_warm_reset() { return fp_command(oem_warm_reset); }
TestResult fp_cold_reset() { return fp_command(oem_cold_reset); }

TestResult fp_nmi_pulse() {
    nmi_hook();
    // Cleared after hooking but before the command, so that an earlier NMI does not count and one
    // that comes at once is not lost.
    nmi_seen = false;
    // This return leaves the hook in place; fp_cleanup takes it out.
    if (fp_command(fp_pulse_nmi) != test_passed) return test_failed;
    poll_until(Timeout(2.0), [] { return nmi_seen; });
    nmi_unhook();
    return nmi_seen ? test_passed : report_test_error(Error::no_nmi_from_pulse);
}

// The check is a template argument so that an instance takes no parameters and fits the test
// table.
template <const IdentityCheck& check>
TestResult fp_list_test() {
    return check_identity(check, [] { return fp_get_device_id(FP_ADDR); });
}

TestResult show_any_device() {
    uint16_t address;
    if (!require_int("I2C_ADDR", address)) return test_failed;
    const std::optional<DeviceId> device = fp_get_device_id(address);
    if (!device) return test_failed;
    kolmu_print(MSG_DETAIL, "\nid = %x\tver = %x\nfirm1 = %x\tfirm2 = %x\n", device->id, device->revision,
                device->firmware_high, device->firmware_low);
    return test_passed;
}

// When entry fails, no exit is tried here; fp_cleanup undoes through restore_secure_mode whatever
// was switched.
TestResult check_secure_mode() { return fp_secure_enter() == test_passed ? fp_secure_exit() : test_failed; }

TestResult check_chassis_status() {
    const ExpectedChassis expected = ExpectedChassis::read();
    const std::optional<uint16_t> status = fp_read_chassis();
    return status ? expected.judge(*status) : test_failed;
}

template <ChassisSwitch number, SwitchMode mode>
TestResult check_switch() {
    return fp_switch_test(number, mode);
}

constexpr Test tests[] = {
    {0, fp_self_sense},
    {1, disabled_test},
    {2, check_power_fault_led},
    {3, check_cooling_fault_led},
    {4, check_drive_fault_led},
    {5, read_chassis},
    {6, fp_mfg_mode},
    {7, fp_warm_reset},
    {8, fp_cold_reset},
    {9, ask_about_power_led},
    {10, check_all_leds_on},
    {11, check_all_leds_off},
    {12, check_power_button},
    {13, check_reset_button},
    {14, check_nmi_button},
    {15, check_switch<door_switch, SwitchMode::operated>},
    {16, fp_nmi_pulse},
    {17, fp_list_test<panel_id_check>},
    {18, fp_list_test<panel_revision_check>},
    {19, fp_list_test<panel_firmware_check>},
    {20, show_any_device},
    {21, repeat_last_result},
    {22, check_switch<left_switch, SwitchMode::operated>},
    {23, check_switch<right_switch, SwitchMode::operated>},
    {24, check_secure_mode},
    {25, check_chassis_status},
    {26, check_switch<door_switch, SwitchMode::open>},
    {27, check_switch<door_switch, SwitchMode::closed>},
    {28, check_switch<left_switch, SwitchMode::open>},
    {29, check_switch<left_switch, SwitchMode::closed>},
    {30, check_switch<right_switch, SwitchMode::open>},
    {31, check_switch<right_switch, SwitchMode::closed>},
};

// Also registered with kolmu_register, and run after tests that touched nothing, so a step must do
// no harm without its test. restore_secure_mode, for instance, returns at once while pelo_on is
// false.
void fp_cleanup(uint16_t) {
    nmi_unhook();
    restore_leds();
    restore_secure_mode();
    restore_hot_swap_controllers();
    // With no panel there, the reset could take 120 sends and would then report an error of its
    // own.
    if (panel_found) fp_cold_reset();
}

}  // namespace

int main() {
    kolmu_register(fp_cleanup);
    verbose = find_switch("/V");
    read_module_title(80);
    read_module_name();
    fp_random = param_is_exactly_yes("randomize", 4).value_or(false);
    operator_time_out = param_int_or("TIME_OUT", 15);
    // The wrapper stores the result before returning it. If test 5 fails and test 21 follows, 21
    // returns that same failure and the exit rule still sees it.
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .run_test = [](TestFunction test) { return last_result = test(); },
        .cleanup_after_test = fp_cleanup,
    });
}

/*
 * Tests the three fault LEDs by switching them, asking the operator and, for a single LED,
 * comparing the chassis status. The hot-swap controller drives two of them itself, so it is held
 * in firmware-transfer mode while they are tested and released afterwards. leds_dirty and
 * hsc_fw_on record what a test may have left behind, and the two restore functions act on them.
 */
#include "modules/management/fpcheck/leds.h"

#include "modules/management/controller/led_rounds.h"
#include "modules/management/fpcheck/panel_controller.h"
#include "modules/management/front_panel/checks.h"
#include "modules/management/front_panel/operator_actions.h"

bool fp_random;

namespace {

struct FaultLed {
    const char* name;
    OemCommand on, off;
    uint16_t status_bit;
    // When true, fp_led_test holds the hot-swap controller first. This is so for the power and
    // drive LEDs and not for cooling.
    bool driven_by_hot_swap_controller;
    const char* question_key;
    const char* question;
};

constexpr FaultLed power_led = {"Power Fault",
                                fp_power_led_on,
                                fp_power_led_off,
                                chassis_power_fault_led,
                                true,
                                "POWER_FAILURE_LED_MSG",
                                "IS THE POWER FAILURE LED ON"};
constexpr FaultLed cooling_led = {"Cooling Fault",
                                  fp_cooling_led_on,
                                  fp_cooling_led_off,
                                  chassis_cooling_fault_led,
                                  false,
                                  "COOLING_FAILURE_LED_MSG",
                                  "IS THE COOLING FAILURE LED ON"};
constexpr FaultLed drive_led = {"Drive Fault",
                                fp_drive_led_on,
                                fp_drive_led_off,
                                chassis_drive_fault_led,
                                true,
                                "DRIVE_FAILURE_LED_MSG",
                                "IS THE DRIVE FAILURE LED ON"};
constexpr const FaultLed* all_leds[] = {&power_led, &drive_led, &cooling_led};

bool leds_dirty;
bool hsc_fw_on;

TestResult set_led(const FaultLed& led, bool on) { return fp_command(on ? led.on : led.off); }

// Stops at the first failure, so after false the LEDs may be in a mixed state.
bool set_all_leds(bool on) {
    for (const FaultLed* led : all_leds) {
        if (set_led(*led, on) != test_passed) return false;
    }
    return true;
}

// Nothing after a failed read.
std::optional<bool> shown_lit(const FaultLed& led) {
    const std::optional<uint16_t> status = fp_read_chassis();
    if (!status) return {};
    return (*status & led.status_bit) != 0;
}

// The guard word goes with the enter command only. hsc_fw_on is set once the controller has
// accepted it, so a refused entry leaves nothing to restore.
TestResult fp_hsc_fw_enter(uint8_t address) {
    if (fp_command(oem_enter_firmware_mode, address, fw_guard_word()) != test_passed) return test_failed;
    hsc_fw_on = true;
    return test_passed;
}

// Leaving takes two commands, the second a cold reset. The flag is cleared only after both pass,
// so a failure in either lets restore_hot_swap_controllers try again.
TestResult fp_hsc_fw_exit(uint8_t address) {
    if (fp_command(oem_leave_firmware_mode, address) != test_passed) return test_failed;
    if (fp_command(oem_cold_reset, address) != test_passed) return test_failed;
    hsc_fw_on = false;
    return test_passed;
}

// In firmware-transfer mode the hot-swap controller leaves the LEDs to us.
enum class Hold : uint8_t { none, held, failed };

Hold hold_hot_swap_controller() {
    // Only whether the probe succeeds matters here; the device ID is dropped. A machine without
    // the primary controller is not a failure, and the test goes on with nothing held.
    if (DeviceId device; !fp_probe(BP0_ADDR, device).ok()) {
        kolmu_print(MSG_DETAIL, "Primary Hot-Swap Controller not found.\n");
        return Hold::none;
    }
    return fp_hsc_fw_enter(BP0_ADDR) == test_passed ? Hold::held : Hold::failed;
}

// Passes when nothing was held, so callers can combine it into their result without a check of
// their own.
TestResult release(Hold hold) { return hold == Hold::held ? fp_hsc_fw_exit(BP0_ADDR) : test_passed; }

// Goes on after a failure, so that the LED is still put out and the hot-swap controller released.
TestResult fp_led_test(const FaultLed& led) {
    const OperatorText question(led.question_key, led.question);
    const Hold hold = led.driven_by_hot_swap_controller ? hold_hot_swap_controller() : Hold::none;
    if (hold == Hold::failed) return test_failed;

    // Set before the first command, so an interrupted round still has its LED put out by
    // restore_leds.
    leds_dirty = true;
    TestResult result = test_passed;
    std::optional<bool> lit;
    // Keeps the reading in `lit` for the steps after the rounds. A failed read empties it and
    // fails the test.
    const auto check_status = [&](bool on) {
        lit = shown_lit(led);
        result |= lit ? judge_led(led.name, on, *lit) : test_failed;
    };
    run_led_rounds(fp_random, [&](bool on) {
        result |= set_led(led, on);
        result |= ask_yes_no(question, on);
        check_status(on);
        return true;
    });
    // An unknown state is treated as lit: the off command is sent if the last reading showed the
    // LED on or failed, and skipped if it showed it off.
    if (lit.value_or(true)) result |= set_led(led, false);
    check_status(false);
    // Stays true when the last reading still shows the LED on, or when there was none, and
    // restore_leds then puts it out.
    leds_dirty = lit.value_or(true);
    // Released last, because the hot-swap controller would otherwise take the LED back before its
    // final check.
    return result | release(hold);
}

}  // namespace

TestResult check_power_fault_led() { return fp_led_test(power_led); }
TestResult check_cooling_fault_led() { return fp_led_test(cooling_led); }
TestResult check_drive_fault_led() { return fp_led_test(drive_led); }

TestResult check_all_leds_on() {
    const OperatorText question("FAILURE_LEDS_ON_MSG", "ARE ALL 3 FAILURE LEDS ON");
    const Hold hold = hold_hot_swap_controller();
    if (hold == Hold::failed) return test_failed;
    // The question is asked only if all three commands passed. A failure does not return here, so
    // the release and the switching off below still run.
    TestResult result = set_all_leds(true) ? ask_yes_no(question, true) : test_failed;
    result |= release(hold);
    return result | passed_if(set_all_leds(false));
}

TestResult check_all_leds_off() {
    const OperatorText question("FAILURE_LEDS_OFF_MSG", "ARE ALL 3 FAILURE LEDS OFF");
    // The expected answer is yes although the LEDs are off, because the question asks whether they
    // are off.
    return set_all_leds(false) ? ask_yes_no(question, true) : test_failed;
}

void restore_leds() {
    if (!leds_dirty) return;
    // Puts out all three, whichever was tested, and unlike set_all_leds goes on after a failure.
    for (const FaultLed* led : all_leds) set_led(*led, false);
}

void restore_hot_swap_controllers() {
    // Looked at once, before the primary's exit can clear it, so the second backplane is still
    // handled after the first has been released.
    if (!hsc_fw_on) return;
    fp_hsc_fw_exit(BP0_ADDR);
    // A command to a backplane that is not fitted would take three minutes to fail.
    if (DeviceId device; fp_probe(BP1_ADDR, device).ok()) fp_hsc_fw_exit(BP1_ADDR);
}

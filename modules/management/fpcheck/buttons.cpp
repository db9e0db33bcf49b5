/*
 * Tests the panel's buttons and chassis switches by polling the chassis status while the operator
 * follows prompts. look_at makes one reading, fp_watch repeats it through watch_operator, and
 * judge_button turns the outcome into a result. The power and reset buttons share one routine that
 * runs in secure mode, while the NMI button also needs the NMI hook. Unlike a button or switch
 * that was not seen, a failed read ends a test at once.
 */
#include "modules/management/fpcheck/buttons.h"

#include "modules/management/fpcheck/messages.h"
#include "modules/management/fpcheck/panel_controller.h"
#include "modules/management/fpcheck/secure_mode.h"
#include "modules/management/front_panel/operator_actions.h"
#include "modules/management/nmi/nmi_hook.h"

namespace {

constexpr uint16_t poll_pause_ms = 50;
constexpr uint16_t nmi_bounce_ms = 3000;

// press_line and release_line are passed to trace as the format itself, so they must not contain a
// percent sign.
struct Button {
    const char* name;
    uint16_t status_bit;
    const char* hint_key;
    const char* hint;
    const char* press_line;
    const char* release_line;
};

constexpr Button power_button = {"POWER",
                                 chassis_power_button,
                                 "POWER_BUTTON_MSG",
                                 "The POWER button is the FIRST button from the LEFT",
                                 "POWER button press is detected.\n",
                                 "POWER button release is detected\n"};
constexpr Button reset_button = {"RESET",
                                 chassis_reset_button,
                                 "RESET_BUTTON_MSG",
                                 "The RESET button is the SECOND button from the LEFT",
                                 "RESET button press is detected\n",
                                 "RESET button release is detected\n"};
constexpr Button nmi_button = {"NMI",
                               chassis_nmi_button,
                               "NMI_BUTTON_MSG",
                               "The NMI button is the THIRD button from the LEFT",
                               "NMI button was pressed and generated a NMI.\n",
                               "NMI button release detected.\n"};

// The buttons and switches as last read.
uint8_t contacts;

Sighting look_at(uint16_t bit, bool closed) {
    const std::optional<uint16_t> status = fp_read_chassis();
    if (!status) return Sighting::read_failed;
    contacts = *status;
    if (verbose) kolmu_print(MSG_PROGRESS, "0x%X ", contacts);
    // A set bit counts as closed, for buttons as well as switches. With `closed` false the look
    // waits for the bit to clear, which is how a release is seen.
    return ((contacts & bit) != 0) == closed ? Sighting::seen : Sighting::not_seen;
}

Sighting fp_watch(uint16_t bit, bool closed, const char* prompt, const char* subject) {
    // read_failed is handed on unchanged and ends the wait, so callers must tell it apart from
    // not_seen.
    return watch_operator(prompt, subject, poll_pause_ms,
                          [&](const Deadline&) { return look_at(bit, closed); });
}

Sighting watch_release(const Button& button) {
    return fp_watch(button.status_bit, false, "RELEASE the %s button.\n", button.name);
}

TestResult judge_button(const Button& button, Sighting sighting, PanelError error, const char* line) {
    // Callers deal with read_failed first, so what is left here is a contact that was not seen in
    // time.
    if (sighting != Sighting::seen) return report_test_error(error, button.name);
    trace(line);
    return test_passed;
}

void show_status(TestResult result) {
    if (verbose) kolmu_print(MSG_PROGRESS, "0x%X   STATUS = 0x%X\n", contacts, result);
}

// After a failed read the clean-up leaves secure mode.
TestResult fp_button_test(const Button& button) {
    // Nothing is asked of the operator until secure mode is on.
    if (fp_secure_enter() != test_passed) return test_failed;
    print_hint(button.hint_key, button.hint);
    Sighting sighting = fp_watch(button.status_bit, true, "PUSH and HOLD the %s button in.\n", button.name);
    if (sighting == Sighting::read_failed) return test_failed;
    TestResult result = judge_button(button, sighting, PanelError::press_not_seen, button.press_line);
    show_status(result);

    // Watched even after a missed press. The |= keeps that earlier failure when the release is
    // seen.
    sighting = watch_release(button);
    if (sighting == Sighting::read_failed) return test_failed;
    result |= judge_button(button, sighting, PanelError::release_not_seen, button.release_line);
    show_status(result);
    return result | fp_secure_exit();
}

// An NMI without the button in the status ends the wait too: the press is over, and it was missed.
Sighting watch_nmi_press() {
    Sighting press = Sighting::not_seen;
    watch_operator("PUSH and HOLD the NMI button.\n", "", poll_pause_ms, [&](const Deadline&) {
        press = look_at(chassis_nmi_button, true);
        return press == Sighting::not_seen && nmi_seen ? Sighting::seen : press;
    });
    return press;
}

}  // namespace

TestResult check_power_button() { return fp_button_test(power_button); }
TestResult check_reset_button() { return fp_button_test(reset_button); }

TestResult check_nmi_button() {
    // Hooked before the prompt, so the press cannot reach the system's own handler. The flag is
    // cleared after that, so an earlier NMI does not count.
    nmi_hook();
    nmi_seen = false;
    print_hint(nmi_button.hint_key, nmi_button.hint);
    Sighting sighting = watch_nmi_press();
    if (sighting == Sighting::read_failed) return test_failed;
    // Three outcomes are told apart. Button seen and NMI raised passes; button seen without an NMI
    // gives no_nmi_from_button; button not seen gives press_not_seen, even if an NMI arrived.
    TestResult result =
        sighting == Sighting::seen && !nmi_seen
            ? report_test_error(Error::no_nmi_from_button)
            : judge_button(nmi_button, sighting, PanelError::press_not_seen, nmi_button.press_line);

    sighting = watch_release(nmi_button);
    if (sighting == Sighting::read_failed) return test_failed;
    result |= judge_button(nmi_button, sighting, PanelError::release_not_seen, nmi_button.release_line);
    wait_ms(nmi_bounce_ms);  // a bouncing contact must not reach the system's own handler
    nmi_unhook();
    return result;
}

// Runs through the closed position and then the open one. In operated mode both are watched with a
// prompt. Otherwise only the pass that matches the mode reads the status: for SwitchMode::open the
// first pass is skipped and the second looks once for a clear bit.
TestResult fp_switch_test(ChassisSwitch number, SwitchMode mode) {
    const OperatorText label = switch_label(number);
    const uint16_t bit = chassis_switches[number];
    TestResult result = test_passed;
    for (const bool closed : {true, false}) {
        // Starts as seen so that a skipped position counts as passed.
        Sighting sighting = Sighting::seen;
        if (mode == SwitchMode::operated) {
            sighting = fp_watch(bit, closed, closed ? "CLOSE and HOLD %s.\n" : "OPEN %s.\n", label);
        } else if (closed == (mode == SwitchMode::closed)) {
            wait_ms(poll_pause_ms);
            sighting = look_at(bit, closed);
        }
        if (sighting == Sighting::read_failed) return test_failed;
        // Names the position the switch was found in: one that should have been closed is reported
        // as open. A failure in the first pass survives a good second one.
        if (sighting == Sighting::not_seen)
            result =
                report_test_error(closed ? PanelError::switch_open : PanelError::switch_closed, label.text());
    }
    return result;
}

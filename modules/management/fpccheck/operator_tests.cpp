/*
 * Checks the panel parts that need a person: the LED by asking, the buttons and switches by
 * watching the chassis status while the operator acts. A watch passes a look function to
 * watch_operator, which polls it until something is seen or the time runs out. Each status read
 * takes two seconds in fpc_read_chassis, so a look first checks that the deadline leaves room for
 * one. The tests that put the controller into a special mode also take it out again, and the
 * pending flags in fpc.cpp cover an interrupted run.
 */
#include "modules/management/fpccheck/operator_tests.h"

#include "common/system_ports.h"
#include "modules/management/controller/led_rounds.h"
#include "modules/management/fpccheck/fpc.h"
#include "modules/management/fpccheck/messages.h"
#include "modules/management/front_panel/checks.h"
#include "modules/management/front_panel/operator_actions.h"
#include "modules/management/nmi/nmi_hook.h"

bool fpc_randomize;

namespace {

constexpr uint16_t button_pause_ms = 100;
constexpr uint16_t switch_pause_ms = 200;
constexpr uint16_t nmi_bounce_ms = 3000;
constexpr int intrusion_switch = 3;

struct Button {
    const char* name;
    uint8_t status_bit;
    const char* hint_key;
    const char* hint;
    // True only for the power button, whose test prints the last status and the result so far
    // after each step in verbose mode.
    bool traces_status;
};

constexpr Button power_button = {"POWER", chassis_power_button, "POWER_BUTTON_MSG",
                                 "The POWER button is the upper button.", true};
constexpr Button reset_button = {"RESET", chassis_reset_button, "RESET_BUTTON_MSG",
                                 "The RESET button is the lower button.", false};

// Kept by look_at_chassis for the verbose line in check_button. A failed read leaves the previous
// value in place.
uint8_t last_status;

Sighting show_and_judge(uint8_t value, bool seen) {
    if (verbose) kolmu_print(MSG_PROGRESS, "0x%X ", value);
    return seen ? Sighting::seen : Sighting::not_seen;
}

// Seen means that the bit has the wanted state, not that it is set. With bit 0x40 and `set` false,
// a status of 0x08 is seen and 0x48 is not.
Sighting look_at_chassis(uint8_t bit, bool set) {
    const auto status = fpc_read_chassis();
    if (!status) return Sighting::read_failed;
    last_status = *status;
    return show_and_judge(*status, static_cast<bool>(*status & bit) == set);
}

// Gives whether the chassis status shows the LED on, if it could be read.
std::optional<bool> read_fail_led() {
    const auto status = fpc_read_chassis();
    if (!status) return {};
    return *status & chassis_fail_led_on;
}

TestResult judge_fail_led(bool turned_on, std::optional<bool> shown_on) {
    // A failed read has already been reported, so it fails here without a second message.
    return shown_on ? judge_led("Power Fault", turned_on, *shown_on) : test_failed;
}

// A status read takes the controller's pause. Where the operator's time ends sooner, no read can come within
// it, and the look waits out the time instead.
bool status_read_in_time(const Deadline& deadline) {
    // With 2500 ms left the look may read. With 1500 ms left it pauses for those 1500 and gives
    // false, so the operator still gets the full time.
    const uint32_t left = deadline.left_ms();
    if (left >= fpc_status_read_pause_ms) return true;
    fpc_pause(left);
    return false;
}

// Waits for a status bit. Gives the last look, so read_failed when nothing is known at the end. A failed read
// does not end the wait: the operator may still be at work.
Sighting watch_chassis(const char* prompt, const char* subject, uint16_t pause_ms, uint8_t bit, bool set) {
    Sighting last = Sighting::not_seen;
    const auto look = [&](const Deadline& deadline) {
        if (!status_read_in_time(deadline)) return Sighting::not_seen;
        last = look_at_chassis(bit, set);
        // Hides read_failed from watch_operator, which would end the wait on it; `last` still
        // keeps it for the caller.
        return last == Sighting::seen ? last : Sighting::not_seen;
    };
    // Passing fpc_pause lets a Ctrl-Break end the wait between looks.
    watch_operator(prompt, subject, pause_ms, look, fpc_pause);
    return last;
}

bool watch_button(const Button& button, bool pressed) {
    const char* prompt = pressed ? "PUSH and HOLD the %s button in.\n" : "RELEASE the %s button.\n";
    return watch_chassis(prompt, button.name, button_pause_ms, button.status_bit, pressed) == Sighting::seen;
}

TestResult check_button(const Button& button) {
    print_hint(button.hint_key, button.hint);
    TestResult result = test_passed;
    // The release is watched even when the press was missed. `result` is only overwritten by a
    // failure, so a detected release cannot hide a missed press.
    for (const bool pressed : {true, false}) {
        if (watch_button(button, pressed)) {
            trace("%s button %s is detected\n", button.name, pressed ? "press" : "release");
        } else {
            // A watch that ended on a failed read also lands here and is reported as a press or
            // release that was not seen.
            result = report_test_error(pressed ? PanelError::press_not_seen : PanelError::release_not_seen,
                                       button.name);
        }
        if (verbose && button.traces_status)
            kolmu_print(MSG_PROGRESS, "0x%X   STATUS = 0x%X\n", last_status, result);
    }
    return result;
}

TestResult judge_switch(Sighting sighting, bool expect_open, const OperatorText& label) {
    // A failed read was reported where it happened, so it fails without a message about the
    // switch. Only a switch seen in the wrong position gets one.
    if (sighting != Sighting::not_seen) return passed_if(sighting == Sighting::seen);
    return report_test_error(expect_open ? PanelError::switch_closed : PanelError::switch_open, label.text());
}

// Here a failed read ends the test at once.
Sighting watch_switches_close() {
    const auto look = [](const Deadline& deadline) {
        return status_read_in_time(deadline) ? look_at_chassis(chassis_switch_open, false)
                                             : Sighting::not_seen;
    };
    return watch_operator("CLOSE ALL CHASSIS INTRUSION SWITCHES BEFORE CONTINUING!\n", "", switch_pause_ms,
                          look, fpc_pause);
}

}  // namespace

TestResult check_fail_led() {
    const OperatorText question("POWER_FAILURE_LED_MSG", "IS THE POWER FAILURE LED ON");
    TestResult result = test_passed;
    std::optional<bool> shown_on;
    // Raised before the first command, so an interruption in any round still has the LED put out.
    fpc_led_pending = true;
    run_led_rounds(fpc_randomize, [&](bool on) {
        result |= fpc_set_fail_led(on);
        result |= ask_yes_no(question, on);
        shown_on = read_fail_led();
        result |= judge_fail_led(on, shown_on);
        return true;
    });
    // A failed off command counts only if the last round showed the LED on. If it was already off,
    // or could not be read, the final look below decides.
    if (fpc_set_fail_led(false) != test_passed && shown_on == true) result = test_failed;
    // The pending flag is cleared only after the status shows the LED off. Returning here leaves
    // it set, and fpc_cleanup sends the off command again.
    if (judge_fail_led(false, read_fail_led()) != test_passed) return test_failed;
    fpc_led_pending = false;
    return result;
}

TestResult check_power_button() {
    // Secure mode comes first, because otherwise the press would switch the machine off. If it
    // cannot be confirmed, the operator is not asked to press.
    const TestResult result = fpc_secure_on() == test_passed ? check_button(power_button) : test_failed;
    return result | fpc_secure_off();
}

TestResult check_reset_button() {
    // A failed entry needs no cold reset here: fpc_enter_test_mode has already set the pending
    // flag, and fpc_cleanup acts on it.
    if (fpc_enter_test_mode() != test_passed) return test_failed;
    const TestResult result = check_button(reset_button);
    return result | fpc_cold_reset();
}

TestResult check_nmi_button() {
    print_hint("NMI_BUTTON_MSG", "The NMI button is recessed in the hole below the power light.");
    // The hook must be in place before the operator is prompted. Clearing nmi_seen afterwards
    // discards an NMI that came earlier, so only one from this test counts.
    nmi_hook();
    nmi_seen = false;
    const auto look = [](const Deadline&) { return show_and_judge(nmi_seen, nmi_seen); };
    watch_operator("PUSH and RELEASE the %s button.\n", "NMI", button_pause_ms, look, fpc_pause);
    const TestResult result = nmi_seen ? test_passed : report_test_error(Error::no_nmi);
    if (result == test_passed) kolmu_print(MSG_DETAIL, "NMI button generated a NMI.\n");
    nmi_seen = false;
    // The button may bounce, and the BIOS would halt the machine for a further NMI.
    delay_refresh(nmi_bounce_ms);
    nmi_unhook();
    return result;
}

TestResult check_switch_operated(int number) {
    const OperatorText label = switch_label(number);
    // All switches share one status bit, so one can only be seen to open while the others are closed.
    if (judge_switch(watch_switches_close(), false, label) != test_passed) return test_failed;
    return judge_switch(watch_chassis("OPEN %s.\n", label, switch_pause_ms, chassis_switch_open, true), true,
                        label);
}

TestResult check_intrusion_switch(bool expect_open) {
    const OperatorText label = switch_label(intrusion_switch);
    // One look and no prompt: the switch must already be in position. A status with bit 0x40 set
    // passes when open is expected and gives switch_open when closed is.
    delay_refresh(switch_pause_ms);
    return judge_switch(look_at_chassis(chassis_switch_open, expect_open), expect_open, label);
}

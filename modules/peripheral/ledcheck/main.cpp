// ledcheck: tests the front panel's LEDs, by asking the operator or through the fixture's IOC card.

#include "modules/peripheral/ioc/ioc.h"
#include "modules/peripheral/ledcheck/leds.h"
#include "modules/peripheral/ledcheck/questions.h"

namespace {

// These two numbers are shared by the test table and self_sense, so that the test dropped is the
// one that needs the missing drive.
constexpr uint8_t disk_led_test = 2;
constexpr uint8_t floppy_led_test = 4;
constexpr uint16_t counting_ticks = 30;

// Drops the access LED tests whose drive is absent and passes in either case, since a machine
// without the drive is not at fault.
TestResult self_sense() {
    if (!floppy_drive_fitted()) kolmu_drop_test(floppy_led_test);
    if (!fixed_disk_fitted()) kolmu_drop_test(disk_led_test);
    return test_passed;
}

// Only an explicit 'N' fails. Pressing Enter alone counts as a yes.
TestResult confirm(const char* question) {
    return ask(question) == 'N' ? report_test_error(Error::led_wrong) : test_passed;
}

TestResult check_fault_led() {
    set_fault_led(true);
    const TestResult result = confirm("Is the FAULT Indicator LED ON?(Yes/No)");
    // The LED goes out whatever the first answer was. The second question is asked only if the
    // first passed, so one fault is reported once.
    set_fault_led(false);
    return result == test_passed ? confirm("Is the FAULT Indicator LED OFF?(Yes/No)") : result;
}

TestResult check_disk_led() {
    // The plan must come before the activity, because it sets the sectors that each burst reads.
    if (!plan_disk_activity()) return report_test_error(Error::no_drive_parameters);
    return check_access_led({
        start_disk_activity,
        "Is the FIXED-DISK DRIVE ACCESS Indicator LED BLINKING?(Yes/No)",
        "Are you sure the FIXED-DISK ACCESS Indicator LED is NOT BLINKING?(Yes/No)",
        "Are you sure the FIXED-DISK ACCESS Indicator LED is BLINKING?(Yes/No)",
        Error::disk_led_dark,
        Error::disk_led_wrong,
    });
}

TestResult check_power_led() { return confirm("Is the POWER Indicator LED ON?(Yes/No)"); }

// Needs no plan, as the burst only toggles the motor line. Both modes of questioning report the
// same error here.
TestResult check_floppy_led() {
    return check_access_led({
        start_floppy_activity,
        "Is the FLOPPY-DISK DRIVE ACCESS Indicator LED BLINKING?(Yes/No)",
        "Are you sure the FLOPPY ACCESS Indicator LED is NOT BLINKING?(Yes/No)",
        "Are you sure the FLOPPY ACCESS Indicator LED is BLINKING?(Yes/No)",
        Error::floppy_led_wrong,
        Error::floppy_led_wrong,
    });
}

// The fixture wires the power LED to the card's first status input.
TestResult sense_power_led() {
    if (!ioc_find_card()) return report_test_error(Error::no_card_for_power_led);
    bool active[4];
    // The array is filled by the read, so it is looked at only once that has succeeded. A failed
    // read is reported like a dark LED.
    return ioc_read_status_inputs(active) && active[0] ? test_passed
                                                       : report_test_error(Error::power_led_wrong);
}

// For the errors whose message ends in %s: the card's own error text fills that place.
TestResult report_card_error(Error error) {
    char text[ioc_error_text_size];
    ioc_error_text(text, ioc_last_error);
    return report_test_error(error, text);
}

TestResult count_disk_led_pulses() {
    if (!ioc_find_card()) return report_test_error(Error::no_card_for_disk_led);
    // The counter is prepared before the disk starts working, so that the first burst can already
    // be counted.
    if (!ioc_set_led_counter(true)) return report_card_error(Error::counter_not_zeroed);
    if (!plan_disk_activity()) return report_test_error(Error::no_drive_parameters);
    start_disk_activity();
    // A burst is due every 6 ticks, so 30 ticks leave room for about five.
    kolmu_delay(counting_ticks);
    // The activity ends before the count is read, so the count has settled and neither return
    // below leaves the timer hooked.
    leds_off();
    uint8_t pulses;
    if (!ioc_read_led_count(pulses)) return report_card_error(Error::counter_not_read);
    // One pulse is enough to pass, since the number of pulses per burst is not known here.
    return pulses == 0 ? report_test_error(Error::no_pulses) : test_passed;
}

constexpr Test tests[] = {
    {0, self_sense},
    {1, check_fault_led},
    {disk_led_test, check_disk_led},
    {3, check_power_led},
    {floppy_led_test, check_floppy_led},
    {5, sense_power_led},
    {6, count_disk_led_pulses},
};

// May run when nothing is active or after a test has cleaned up itself, as leds_off then has
// nothing to undo.
void cleanup(uint16_t) { leds_off(); }

}  // namespace

int main() {
    // Registered before the tests run, because they hook interrupt vectors that must not stay
    // behind when the program ends.
    kolmu_register(cleanup);
    verbose = kolmu_get_verbose();
    read_module_title(80);
    read_module_name();
    return run_tests(
        {.tests = tests, .exit_rule = ExitRule::last_result, .invalid_test = report_unknown_test});
}

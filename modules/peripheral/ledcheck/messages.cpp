/*
 * Pairs the LED test's errors with their texts and prints them in error blocks. The common
 * reporting code gets the table and print_block through error_reporter. A test number outside the
 * table goes another way: report_unknown_test prints a menu and a block of its own.
 */
#include "modules/peripheral/ledcheck/messages.h"

namespace {

constexpr ErrorMessage error_message_table[] = {
    {Error::led_wrong, "Test Failed\n"},
    {Error::disk_led_dark, "Test Failed\n"},
    {Error::disk_led_wrong, "Hard Drive LED is not working\n"},
    {Error::no_drive_parameters, "Read Drive Parameters Failed\n"},
    {Error::floppy_led_wrong, "Floppy LED is not working properly\n"},
    {Error::no_card_for_power_led, "This test Requires MORQ H/W , IOC card not found\n"},
    {Error::power_led_wrong, "Power LED not operating correctly\n"},
    {Error::no_card_for_disk_led, "This test Requires MORQ H/W , IOC card not found   \n"},
    {Error::counter_not_zeroed, "Cannot zero the led counters\nIOC returned an error: %s"},
    {Error::counter_not_read, "Cannot read the led counters\nIOC returned an error: %s"},
    {Error::no_pulses, "Test Failed HD LED did not pulse \n"},
};

void print_block(const char* text, uint16_t error) {
    // The format supplies the zeros between the digits, so test number and error must each fit in
    // one: test 5 with error 0x52 gives 09605002. The mask drops the upper digit, so 0x22 and 0xA2
    // in test 2 share the code 09602002 and differ only in their text.
    kolmu_print(MSG_ERROR, "*** ERROR %s \n%sStandard Error Code = 0960%x00%x\n", module_title, text,
                test_number, error & 0xF);
}

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x096, .messages = error_message_table, .silent = nullptr, .print_block = print_block};

// The menu offers just the tests that ask the operator.
TestResult report_unknown_test() {
    kolmu_print(MSG_DETAIL,
                "Please choose one of these tests:\n"
                "1 = Fault Indicator LED Test,\n"
                "2 = Fixed-disk Drive Access Indicator LED Test,\n"
                "3 = Power Indicator LED Test,\n"
                "4 = Flopp-disk Drive Access Indicator LED Test.\n\n");
    kolmu_print(MSG_ERROR, "*** ERROR %s \nInvalid Test Number = %x\nStandard Error Code = 09600001\n",
                module_title, test_number);
    // What is passed on here is the test number itself, not a value of Error.
    kolmu_report_error(test_number);
    return test_failed;
}

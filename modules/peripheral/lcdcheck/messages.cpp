/*
 * Pairs the display test's errors with their texts and prints them as a block, both of which
 * error_reporter hands to the common reporting code.
 */
#include "modules/peripheral/lcdcheck/messages.h"

namespace {

constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Test index out of range\n"},
    {Error::no_response, "Front panel device does not respond\n"},
    {Error::wrong_text, "expected: %-20.20s\nreceived: %-20.20s\n"},
    {Error::pixel_failure, "User detected pixel failure\n"},
};

// The code is module, test and error in hexadecimal, padded to 3, 2 and 3 digits: module 0x01D,
// test 2 and error 3 give 01D02003.
void print_block(const char* text, uint16_t error) {
    kolmu_print(MSG_ERROR, "*** ERROR %s\n%sStandard Error Code = %.3X%.2X%.3X\n", module_title, text,
                error_reporter.module_number, test_number, error);
}

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x01D, .messages = error_message_table, .silent = nullptr, .print_block = print_block};

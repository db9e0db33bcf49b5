/*
 * Turns failures into error blocks and filters progress output by level. error_reporter joins the
 * parts: its table supplies the formats, its silent hook follows quiet_flag, and print_block
 * writes the finished text. Details added through asic_error_context collect in one shared buffer
 * and appear in each block until clear_error_context empties it, which the dispatcher in main.cpp
 * does after a test.
 */
#include "modules/management/asicmon/messages.h"

#include "common/version.h"
#include "runtime/format.h"
#include "runtime/text.h"

bool quiet_flag;
uint16_t verbose_level;
bool exact_level;

namespace {

// Each format fixes the arguments and their order for report_test_error: status_not_set, for one,
// takes a label, the reading, both limits and the sensor's index.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::miscompare, "Register miscompare 0x%x, expected 0x%x, received 0x%x (seed = %d)."},
    {Error::miscompare_without_seed, "Register miscompare 0x%x, expected 0x%x, received 0x%x."},
    {Error::no_reset, "System Reset Failure, reset did not occur."},
    {Error::fifo_status_stuck, "FIFO status bit stuck on."},
    {Error::fifo_overflow_missing, "POST capture FIFO overflow not detected."},
    {Error::intrusion_unexpected, "Unexpected detection of chasis intrusion signal"},
    {Error::status_not_set, "Status bit not set: %s value 0x%x, range 0x%x to 0x%x (%d)"},
    {Error::status_set, "Status bit set: %s value 0x%x, range 0x%x to 0x%x"},
    {Error::status_kept_after_reset, "Status register not cleared after reset (0x%x)"},
    {Error::fan_divisor, "Fan%d divisor %d failed: %d is not half of %d"},
    {Error::cross_talk, "Cross talk: %s bit set unexpectedly"},
    {Error::intrusion_missing, "Chasis intrusion signal not detected"},
    {Error::status_not_cleared, "Status register failed to clear after limits test: %x"},
};

// Printed directly before "Standard Error Code", so an added text has to bring its own line end.
char error_context[132];

// From the last blank on, which is printed too.
const char* version_number() {
    // Searches backwards from the terminator: "abc def" gives " def", and a text without a blank
    // comes back whole.
    const char* start = version_text + strlen(version_text);
    while (start > version_text && *start != ' ') --start;
    return start;
}

// A text that is too long is cut, and still gets its error block.
void print_block(const char* text, uint16_t error) {
    char shown[132];
    if (!copy_text(shown, text)) kolmu_print(MSG_ERROR, "ALERT: Error message too long!\n");
    read_module_title(68);
    // The code joins module, test and error in hexadecimal: error 7 in test 10 prints as 0700A007.
    kolmu_print(MSG_ERROR, "\n*** ERROR %s %s\n%s\n%sStandard Error Code = %03X%02X%03X\n", module_title,
                version_number(), shown, error_context, error_reporter.module_number, test_number, error);
}

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x070,
    .messages = error_message_table,
    .silent = [] { return quiet_flag; },
    .print_block = print_block,
};

bool asic_debug(uint16_t level, const char* format, ...) {
    // "/v" with 2 lets levels 0 to 2 through, "/v!" with 2 just level 2.
    if (!verbose || level > verbose_level || (exact_level && level != verbose_level)) return false;
    va_list arguments;
    va_start(arguments, format);
    kolmu_print_list(MSG_PROGRESS, format, arguments);
    va_end(arguments);
    return true;
}

TestResult asic_error_context(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Appends at the terminator, within the space that is left. At least the terminator's own
    // place remains, so the span is not empty.
    format_text_list(std::span<char>(error_context).subspan(strlen(error_context)), format, arguments);
    va_end(arguments);
    return test_failed;
}

void clear_error_context() { error_context[0] = '\0'; }

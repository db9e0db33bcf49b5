#include "common/errors.h"

#include "common/version.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace {

enum class Error { invalid_test = 0 };

const char* message_format(ErrorNumber error) {
    for (const ErrorMessage& message : error_reporter.messages) {
        if (message.number.value == error.value) return message.format;
    }
    return "";
}

TestResult report(ErrorNumber error, const char* format, va_list arguments) {
    if (error_reporter.silent && error_reporter.silent()) return test_failed;
    char text[largest_message_size];
    if (format_text_list({text, error_reporter.message_size}, format, arguments)) {
        error_reporter.print_block(text, error.value);
        kolmu_report_error(test_number);
    } else {
        kolmu_print(MSG_ERROR, "ALERT: invalid error message.  Too long!\n");
    }
    return test_failed;
}

}  // namespace

void print_error_block(const char* text, uint16_t error) {
    kolmu_print(MSG_ERROR, "\n*** ERROR %s\n%s\nStandard Error Code = %03X%02X%03X\n", module_title, text,
                error_reporter.module_number, test_number, error);
}

void print_error_block_with_version(const char* text, uint16_t error) {
    kolmu_print(MSG_ERROR, "\n*** ERROR %s %s\n%s\nStandard Error Code = %03X%02X%03X\n", module_title,
                find_character(version_text, '=') + 1, text, error_reporter.module_number, test_number,
                error);
}

TestResult report_test_error(ErrorNumber error, ...) {
    va_list arguments;
    va_start(arguments, error);
    const TestResult result = report(error, message_format(error), arguments);
    va_end(arguments);
    return result;
}

TestResult report_error_text(ErrorNumber error, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const TestResult result = report(error, format, arguments);
    va_end(arguments);
    return result;
}

TestResult report_invalid_test() { return report_test_error(Error::invalid_test); }

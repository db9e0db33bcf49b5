/*
 * Numbers the display test's errors and forwards them, with their message arguments, to the common
 * reporter.
 */
#pragma once

#include "common/errors.h"

enum class Error {
    invalid_test = 0,
    no_response = 1,
    wrong_text = 2,
    pixel_failure = 3,
};

inline TestResult fpd_report_error(Error error, auto... arguments) {
    return report_test_error(error, arguments...);
}

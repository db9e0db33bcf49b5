#include "common/module.h"

uint8_t test_number;
bool verbose;
char module_title[256];
char module_name[60];

namespace {

TestFunction find_test(const TestLoop& loop) {
    for (const Test& test : loop.tests) {
        if (test.number == test_number) return test.run;
    }
    return loop.invalid_test;
}

uint8_t fold_result(ExitRule rule, uint8_t exit_code, TestResult result) {
    switch (rule) {
        case ExitRule::any_failure: return result == test_failed ? test_failed : exit_code;
        case ExitRule::or_of_results: return exit_code | result;
        default: return result;
    }
}

}  // namespace

void read_module_title(size_t size) { kolmu_param_string("MODULE_DOT_SUBTEST", {module_title, size}); }

void read_module_name(size_t size) { kolmu_param_string("MODULE_NAME", {module_name, size}); }

void trace(const char* format, ...) {
    if (!verbose) return;
    va_list arguments;
    va_start(arguments, format);
    kolmu_print_list(MSG_DETAIL, format, arguments);
    va_end(arguments);
}

void trace_progress(const char* format, ...) {
    if (!verbose) return;
    va_list arguments;
    va_start(arguments, format);
    kolmu_print_list(MSG_PROGRESS, format, arguments);
    va_end(arguments);
}

void no_cleanup(uint16_t) {}

void trace_cleanup(uint16_t) { trace("cleanup() called.\n"); }

uint8_t run_tests(const TestLoop& loop, uint8_t first_test) {
    uint8_t exit_code = loop.initial_exit_code;
    for (test_number = first_test; test_number < end_of_tests; test_number = kolmu_next_test()) {
        const TestFunction test = find_test(loop);
        const TestResult result = loop.run_test ? loop.run_test(test) : test();
        if (loop.cleanup_after_test) loop.cleanup_after_test(result);
        kolmu_report_result(result, test_number);
        if (loop.after_result) loop.after_result();
        exit_code = fold_result(loop.exit_rule, exit_code, result);
    }
    return exit_code;
}

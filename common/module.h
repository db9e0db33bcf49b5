// The frame of a test module: what it knows about the run, and its main loop.
#pragma once

#include <span>

#include "common/kolmu.h"

constexpr uint8_t self_sense_test = 0;

// The test now running.
extern uint8_t test_number;

// Each module has its own way of setting this.
extern bool verbose;

// The title of every error block: MODULE_DOT_SUBTEST, cut to `size` bytes by read_module_title.
extern char module_title[256];
void read_module_title(size_t size);

// MODULE_NAME, cut to `size` bytes by read_module_name.
extern char module_name[60];
void read_module_name(size_t size = sizeof module_name);

// Print when verbose: at MSG_DETAIL, and at MSG_PROGRESS.
void trace(const char* format, ...);
void trace_progress(const char* format, ...);

// The `cleanup` of a module that has nothing to put back: silent, and with the newer frame's trace line.
void no_cleanup(uint16_t status);
void trace_cleanup(uint16_t status);

constexpr TestResult passed_if(bool good) { return good ? test_passed : test_failed; }

using TestFunction = TestResult (*)();

struct Test {
    uint8_t number;
    TestFunction run;
};

enum class ExitRule : uint8_t { last_result, any_failure, or_of_results };

// Reports error 0.
TestResult report_invalid_test();

struct TestLoop {
    std::span<const Test> tests;
    ExitRule exit_rule;
    // The exit code when no test runs.
    uint8_t initial_exit_code = test_passed;
    // Runs in place of a number that is not in the table. It may change `test_number`.
    TestFunction invalid_test = report_invalid_test;
    // For work around every test, valid or not: gets the test's function and returns the result.
    TestResult (*run_test)(TestFunction test) = nullptr;
    // Runs after every test, before its result is reported.
    Cleanup cleanup_after_test = nullptr;
    // Runs after every result has been reported.
    void (*after_result)() = nullptr;
};

// Runs the tests that the library hands out and returns the exit code. A module that had to ask for its
// first test during set-up passes it in.
uint8_t run_tests(const TestLoop& loop, uint8_t first_test = kolmu_next_test());

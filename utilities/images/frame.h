// The main loop of the image utilities, and the ways in which a test ends the run.
#pragma once

#include "common/module.h"

struct ImageUtility {
    const char* build_date;
    std::span<const Test> tests;
    TestFunction invalid_test = report_invalid_test;
};

// Returns the exit code.
uint8_t run_image_utility(const ImageUtility& utility);

// Reports the running test's result and exits; with FFh when it or an earlier test failed.
[[noreturn]] void end_run(TestResult result);

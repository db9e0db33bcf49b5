// Which tests run, and what became of them.
#pragma once

#include "common/kolmu_services.h"

// From "/tests", else the package's `tests` key, else test 0 alone.
void plan_tests();

// The next test that was not dropped, or end_of_tests.
uint8_t next_test();

void drop_test(uint8_t test);
void note_error(uint8_t test);
void show_result(uint8_t test, TestResult result);

// What tvcheck tells the operator through the library. Every failure has error number 0.
#pragma once

#include "common/module.h"
#include "modules/peripheral/tvcheck/decoder.h"

// Both return test_failed.
TestResult report_failed_test();
TestResult report_unknown_test();

// Says how the cable should run, and waits for Enter.
void prompt_for_retry(Signal signal, bool front_input);

void warn_of_forced_output();

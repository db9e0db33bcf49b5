// Parameters that a test cannot do without. A missing one is error 1 in every controller module.
#pragma once

#include "common/kolmu.h"

// Hands `found` back, after reporting the key when it is false.
bool required(const char* key, bool found);

// A value that the test cannot use is reported the same way, before anything is written.
TestResult report_unusable(const char* key);

bool require_int(const char* key, uint16_t& value, Radix radix = Radix::hex);

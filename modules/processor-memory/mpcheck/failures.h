// The compare failures that either processor has seen.
#pragma once

#include "common/module.h"

constexpr uint8_t most_failures = 10;

struct Failure {
    uint32_t address;
    uint32_t element_size;
    uint32_t expected;  // both are the whole dword at the address
    uint32_t received;
};

// Sends the trigger code, and keeps the failure while the list holds fewer than `limit`.
void record_failure(const Failure& failure, uint8_t limit = most_failures);

// One short line for each.
void list_failures();

// One error block for each, then an empty list. Passes when there was none.
TestResult report_coherency_failures();

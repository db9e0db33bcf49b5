// The cache-coherency tests: who writes the chain of buffers, who reads it, and with which caches.
#pragma once

#include "modules/processor-memory/mpcheck/messages.h"
#include "modules/processor-memory/mpcheck/target.h"

// A test that sets one of these sets it for the rest of the run.
struct RunSettings {
    uint8_t test_patterns = 8;
    uint32_t xms_limit = 0x200000;
    uint32_t run_timeout = 60;  // seconds
    bool big_buffers = false;
};

extern RunSettings run_settings;

enum class Caches : uint8_t { on, off, flushed_before_reading };

struct CoherencyPlan {
    Command target_command;  // the current processor does the rest
    Caches caches;
    Error timeout_error;
};

// The target must have passed its start-up check.
TestResult coherency_test(const CoherencyPlan& plan);

// Writer and reader in turn on the current processor.
TestResult single_processor_test();

// Makes the vector files ahead of time; it always passes.
TestResult vector_files_test();

// Switches on the caches of both processors.
void both_caches_on();

// The same if a test has them off just now.
void restore_caches();

// The same for a clean-up, which must not end the run: a target that has hung, or does not take the program,
// keeps its caches as they are.
void restore_caches_if_answering(bool target_answers);

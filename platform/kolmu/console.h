// Standard output and standard input.
#pragma once

#include "runtime/deferred_break.h"  // check_for_ctrl_break, for the waits
#include "runtime/far.h"

void print_for_module(FarPtr format, FarPtr arguments);

// One of the library's own lines. It always starts a fresh line.
void print_line(const char* format, ...);

// Says why the run cannot go on and makes this call's status non-zero. Returns false.
bool abort_run(const char* format, ...);

// The status word of the call being served. Taking it clears it, so that the module's `cleanup` is served.
uint16_t take_status();

// Takes the console's settings from the environment, once a run.
void read_console_settings();

// Whether the environment of the module now running holds this assignment ("NAME=value", case ignored).
bool module_environment_has(const char* assignment);

// Reads lines until one is acceptable. The end of the input aborts the run.
void read_answer(FarPtr answer, uint16_t maximum, const char* allowed);

// The module's command line.
#pragma once

#include "runtime/far.h"

// Copies the module's far argv. False after it has aborted the run.
bool read_command_line(uint16_t argc, FarPtr argv);

// The module's file name in lower case, without folder and extension.
const char* program_name();

// The word behind the switch; empty when none follows or it is a switch itself; null when the switch is
// absent.
const char* switch_value(const char* name);

// 0; or 1 for "/v", n for "/v n" and 2 for "/vv".
uint8_t verbose_level();

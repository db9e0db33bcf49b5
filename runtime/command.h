// Running a command line through the command interpreter.
#pragma once

#include <stddef.h>

// What DOS's command tail has room for behind " /C ".
constexpr size_t longest_command = 122;

// False when the interpreter could not be started. It does not tell whether the command worked.
bool run_command(const char* command);

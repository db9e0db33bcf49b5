// Variables that we leave in the root command interpreter's environment for later steps of a batch run.
#pragma once

#include <span>

// False when the variable is not set or its value does not fit.
bool master_getenv(const char* name, std::span<char> value);

// False, with nothing changed, when the environment has no room.
bool master_setenv(const char* name, const char* value);

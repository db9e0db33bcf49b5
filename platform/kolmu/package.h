// The run's parameters: the package, overridden by the self-sense records.
#pragma once

// Reads the "/pkg" file, or else <program>.pkg if there is one. False after it has aborted the run.
bool load_package();

// Null when there is no such key. The text lasts until the next set_parameter.
const char* find_parameter(const char* key);

// False after it has aborted the run.
bool set_parameter(const char* key, const char* value);

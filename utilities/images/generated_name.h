// File names made from the time. All those of a batch run share their base through RANDNAME.
#pragma once

#include <span>

// Each program defines this: the extensions under which an existing file keeps a base from being used again.
extern const std::span<const char* const> generated_extensions;

// The base, the digit and the extension.
void randname(std::span<char> name, const char* extension, int digit);

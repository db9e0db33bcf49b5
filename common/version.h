// The texts that a program's CMakeLists.txt gives.
#pragma once

// "version_number=" and the program's version.
extern const char version_text[];

struct BindingVersion {
    char version_text[20];
    char signature[12];  // "kolmu v4.51"
};

extern const BindingVersion binding_version;

// Put this on the version text of a library that the program links; it follows the program's own in the file.
#define LIBRARY_VERSION_TEXT [[gnu::section(".version.library"), gnu::used]]

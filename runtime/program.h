// The running program: its command line, its environment and its end.
#pragma once

#include <span>

#include "runtime/far.h"

// Every program defines this. Its result is the exit code.
int main();

// The program's path, then the words of the command line. Double quotes keep blanks inside a word.
std::span<const char* const> program_arguments();

// The segment of the program segment prefix, and the fields of it that we use.
uint16_t program_prefix();
constexpr uint16_t psp_terminate_address = 0x0A;
constexpr uint16_t psp_environment = 0x2C;

// The value of an environment variable (case ignored in its name); null when it is not set.
FarPtr find_environment(const char* name);

// Copies that value. False when it is not set or does not fit.
bool get_environment(const char* name, std::span<char> value);

// Runs `handler` once at any exit, however often it is named here; the latest first. There is room for eight.
void at_exit(void (*handler)());

[[noreturn]] void exit_program(uint8_t exit_code);

// Zeroes every variable that has no initial value. Start-up does this; an overlay has to do it itself.
void clear_variables();

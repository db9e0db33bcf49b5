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
// The exit handlers also run when DOS ends the program itself (a critical error answered Abort, at the
// terminate address), and a handler that such an end cuts short runs again from its start. After them
// every vector that a VectorHook still holds is put back.
void at_exit(void (*handler)());

// Runs, before the exit handlers, when DOS ends the program without exit_program. DOS has freed the
// program's memory by then but not yet given it to anyone, so the handler must not allocate any.
void at_dos_termination(void (*handler)());

// Foreign code in the program's memory (a library) may hook the terminate address too. This puts ours back
// on top and goes on to that hook afterwards, so that the clean-up runs while such code still works.
void keep_termination_first();

// True once DOS has ended the program and freed its memory: the program's own memory routines then neither
// allocate nor free, and exit_program goes on to the parent without calling DOS.
bool ended_by_dos();

// Ctrl-Break ends the program with this code, from start-up on, also while it is exiting.
constexpr uint8_t ctrl_break_exit_code = 2;

[[noreturn]] void exit_program(uint8_t exit_code);

// The stack that the program's ends run on. Only one end runs, as none returns.
extern uint8_t ending_stack[3072];

// Zeroes every variable that has no initial value. Start-up does this; an overlay has to do it itself.
void clear_variables();

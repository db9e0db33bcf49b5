// Leaving a processor in the halt loop, and carrying the program's thread over to another. See halt.S.
#pragma once

// A halted processor outlives the program, so its stack lies in ROM, where pushes harm nobody. Whatever
// interrupts it can therefore never return.
#define HALT_STACK_SEGMENT 0xFF00
#define HALT_STACK_OFFSET 0x0500

#ifndef __ASSEMBLER__
extern "C" {

// Sets `flag` once the caller's stack is no longer in use, and halts with interrupts enabled.
[[noreturn]] void signal_and_halt(volatile bool& flag);

// The same, but the call returns on the processor that then calls resume_program.
void park_program(volatile bool& flag);
[[noreturn]] void resume_program();
}
#endif

// Whether the machine lets a program leave real mode. An expanded-memory manager, or any other monitor, runs
// DOS in virtual-8086 mode; there the first descriptor-table load or write to CR0 traps to the monitor, which
// stops the machine on its exception screen.
#pragma once

// Asked once per run; the asking changes nothing. Every way into protected mode asks it first.
bool protected_mode_allowed();

// What a program that has no error of its own for this says, then exits with FFh.
inline constexpr char memory_manager_refusal[] =
    "A memory manager keeps this program from running: boot without one.\n";

// Says it through the library, as a program's other set-up failures go.
void print_memory_manager_refusal();

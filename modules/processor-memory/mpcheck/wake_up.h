// The ways to bring the target to life, and the start-up check that picks one.
#pragma once

#include "common/module.h"

// Makes that processor the target for the rest of the run, whatever the package says.
void fix_target(uint16_t index);

// Ends the run with an error when the table lists no such target.
void require_listed_target();

// For a test that wakes the target by itself. Fails when the package names none; ends the run when the target
// is not listed or is the current processor, which would be reset or halted.
TestResult select_target();

// None of these reports an error. They pass once the target is in the halt loop.
TestResult wake_by_fixed_interrupt();
TestResult wake_by_init();
TestResult wake_by_startup();

// Selects the target, looks for it on the APIC bus and wakes it. Send no command unless this passes.
TestResult mp_start_target();

// Wakes a target that is in the halt loop already.
TestResult wake_by_board_register();

// Undoes what a wake-up under way has changed in the BIOS's data and on the board.
void end_wake_up();

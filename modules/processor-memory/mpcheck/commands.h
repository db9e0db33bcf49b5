// The current processor's side of a command's round trip.
#pragma once

#include "modules/processor-memory/mpcheck/messages.h"
#include "modules/processor-memory/mpcheck/target.h"

// Seconds for a command that only touches registers.
constexpr uint32_t short_timeout = 10;

// How long to wait for the target to wake: `polls` times pit_delay(`delay`), each step 0.84 us at least (so
// the 1000 polls of 100 steps take 84 ms at least). The timer interrupt is masked meanwhile: no clock to ask.
struct WakeWait {
    uint32_t polls = 1000;
    uint32_t delay = 100;
    const char* spinner_name = nullptr;  // with one, a verbose run shows the polling
};

// Empties the mailbox and puts the command in.
void post_command(Command command);

// The target has been sent what wakes it for the command in the mailbox: from here on it may be using the
// program's memory.
void note_command_sent();

// False when the target has not woken in time.
bool wait_until_awake(const WakeWait& wait = {});

// Interrupts the target with the command loop's vector and releases it.
void interrupt_target(uint8_t vector);

// All three in a row. Ends the run when the target does not wake.
void start_command(Command command);

// Waits for something that the target does. False after that many seconds.
bool wait_for_target(uint32_t seconds, bool (*ready)());

// False when the command has not finished in time.
bool wait_until_done(uint32_t seconds);

// True when it has finished within short_timeout, and passed.
bool command_passes();

// The command's result. Ends the run with that error when there is none in time.
TestResult finish_command(uint32_t seconds, Error timeout_error);

// Calls off a running command, and gives the target a moment to get out of the program. False when it has
// not come out: it has hung, and can take no more work.
bool cancel_command();

// What the target processor runs, and the mailbox through which the current one drives it.
//
// DOS, the library and far_call serve one processor at a time, so the target calls none of them: it leaves
// what it has to say in memory, and the current processor prints it.
#pragma once

#include "common/kolmu_services.h"
#include "modules/processor-memory/mpcheck/apic.h"
#include "runtime/far.h"

enum class Command : uint8_t {
    answer_at_once = 0x01,
    write_then_read = 0x02,
    write = 0x04,
    read = 0x06,
    walk_apic_register = 0x07,
    nothing = 0x08,
    interrupt_current = 0x09,
    hand_over = 0x0C,
    capture_apic_registers = 0x0D,
    shared_line = 0x0E,
};

// Each flag is set by one side and polled by the other; the current processor clears them between commands.
struct Mailbox {
    volatile TestResult result;
    volatile Command command;
    volatile bool awake;      // the target has taken the interrupt
    volatile bool done;       // `result` is valid
    volatile bool go;         // the target may begin
    volatile bool sent;       // the target has written its command register
    volatile bool cancelled;  // the buffers are about to be released
    volatile uint8_t vector;  // for interrupt_current
    RegisterCheck register_check;
};

extern Mailbox target_mailbox;

// The ways in: for an interrupt that brings a command, for one that brings the program, and for a reset.
FarPtr command_loop_entry();
FarPtr resume_entry();
FarPtr startup_entry();

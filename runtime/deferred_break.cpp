/*
 * Switches DOS's break checking off while a DeferredBreak lives. A nested one finds it off already
 * and leaves the restoring to the outer one.
 */
#include "runtime/deferred_break.h"

#include "runtime/dos.h"
#include "runtime/program.h"

namespace {

bool switched_off;

bool break_checking_is_on() {
    Registers registers(dos_get_break_checking);
    call_dos(registers);
    return registers.dl != 0;
}

void set_break_checking(bool on) {
    Registers registers(dos_set_break_checking);
    registers.dl = on;
    call_dos(registers);
    switched_off = !on;
}

void switch_back_on() {
    if (switched_off) set_break_checking(true);
}

}  // namespace

void check_for_ctrl_break() {
    Registers registers(dos_check_input);
    call_dos(registers);
}

DeferredBreak::DeferredBreak() : found_on_(break_checking_is_on()) {
    if (!found_on_) return;
    // Registered before the switch, so that no exit can leave checking off; after the destructor
    // has run, switched_off is false and the routine does nothing.
    at_exit(switch_back_on);
    set_break_checking(false);
}

DeferredBreak::~DeferredBreak() {
    if (found_on_) switch_back_on();
}

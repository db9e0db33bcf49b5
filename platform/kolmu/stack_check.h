// Some libraries run on their caller's stack and first compare it with the stack-limit word of the call's
// context, as compiled code with stack checking does. This one can do the same, so that every path of a
// module can be tried against such a library: with KOLMU_CHECK_STACK=ON in the module's environment, a call
// made with too little stack above that word is refused.
#pragma once

#include "runtime/far.h"

// Reads the setting from the environment of the module now running.
void read_stack_check_setting();

// False, after aborting the run, when the setting is on and the caller's stack has too little room.
bool caller_stack_has_room(FarPtr caller_stack, uint16_t stack_limit, uint16_t service);

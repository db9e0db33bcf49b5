// The BIOS's system services, among them those that only this board's BIOS has.
#pragma once

#include "runtime/far_call.h"

inline void call_system_services(Registers& registers) { call_interrupt(0x15, registers); }

// Parameters that a test cannot do without. A missing one is error 1 in every controller module.
#pragma once

#include "common/kolmu.h"

// Hands `found` back, after reporting the key when it is false.
bool required(const char* key, bool found);

bool require_int(const char* key, uint16_t& value, Radix radix = Radix::hex);

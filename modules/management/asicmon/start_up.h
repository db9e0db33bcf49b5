// Getting at the ASIC before the first test, and leaving it as it was.
#pragma once

#include "common/kolmu.h"

// The tests that are there to change the ASIC clear this, and `cleanup` then leaves everything as it is.
extern bool asic_restore_flag;

// Sets up the decode, saves the registers and initialises the ASIC. When the first test is self-sense it
// finds out the decode first. False when it finds no ASIC or a parameter is malformed.
bool asic_init();

// Puts back the registers and the decode.
void cleanup(uint16_t status);

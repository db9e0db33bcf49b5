// Which of the two backplanes are fitted, and where.
#pragma once

#include "common/kolmu.h"

struct Backplane {
    int number;  // as in the keys: SCSI0, SCSI1
    const char* name;
    uint8_t default_address;
    uint8_t address = default_address;
    bool present = true;
};

extern Backplane backplanes[2];

// Takes presence and addresses from the package. False after reporting a missing parameter.
bool bp_read_config();

// Test 0: looks for both and records what they report.
TestResult self_sense();

// The checks that are the same for both kinds of front panel.
#pragma once

#include "modules/management/controller/identity.h"

// For check_identity.
extern const IdentityCheck panel_id_check, panel_revision_check, panel_firmware_check;

// The chassis status that the package expects.
struct ExpectedChassis {
    static constexpr uint16_t default_value = 0xC810;
    static constexpr uint16_t default_mask = 0x3FCF;

    uint16_t value, mask;

    static ExpectedChassis read();
    TestResult judge(uint16_t status) const;
};

// Holds what the chassis status says of an LED against the state that it was given.
TestResult judge_led(const char* name, bool turned_on, bool shown_on);

#pragma once

#include "common/kolmu.h"

// dump.cpp
TestResult dump_dmi_structures();

// editors.cpp
struct DmiStringEntry {
    uint8_t test;
    uint8_t type;      // of the structure
    uint8_t field;     // that holds the string's number
    uint16_t maximum;  // a value must be shorter than this less one
    const char* key;
    const char* label;
    uint16_t write_access_level;
};
TestResult edit_dmi_string(const DmiStringEntry& entry);
TestResult edit_chassis_type();

// switchboard.cpp
TestResult show_switchboard();
TestResult write_switchboard();

// event_log.cpp
TestResult check_event_log();
TestResult show_event_log();
TestResult clear_event_log();

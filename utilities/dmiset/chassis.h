// The type byte of the chassis structure.
#pragma once

#include "utilities/dmiset/messages.h"

constexpr uint8_t dmi_type_chassis = 3;
constexpr uint8_t chassis_type_field = 0x05;
constexpr uint8_t chassis_type_bits = 0x7F;
constexpr uint8_t chassis_has_lock = 0x80;
constexpr uint8_t last_chassis_type = 23;

inline const char* chassis_type_name(uint8_t type_byte) {
    static constexpr const char* names[last_chassis_type + 1] = {
        "",
        "Other",
        "Unknown",
        "Desktop",
        "Low Profile Desktop",
        "Pizza Box",
        "Mini Tower",
        "Tower",
        "Portable",
        "LapTop",
        "Notebook",
        "Hand Held",
        "Docking Station",
        "All in One",
        "Sub Notebook",
        "Space-saving",
        "Lunch Box",
        "Main Server Chassis",
        "Expansion Chassis",
        "SubChassis",
        "Bus Expansion Chassis",
        "Peripheral Chassis",
        "RAID Chassis",
        "Rack Mount Chassis",
    };
    const uint8_t type = type_byte & chassis_type_bits;
    return type <= last_chassis_type ? names[type] : "";
}

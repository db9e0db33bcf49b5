// What both generations of hot-swap controller report in the same form.
#pragma once

#include <stdint.h>

constexpr int supply_count = 3;

enum SupplyStatus : uint8_t {
    supply_on = 0x00,
    supply_off = 0x01,
    supply_fault_on = 0x10,
    supply_fault_off = 0x11,
    supply_absent = 0x20,
    supply_present = 0x21,
    supply_unknown = 0x80,
};

// The data bytes of the reply to "configuration counts".
constexpr int supplies_byte = 1;
constexpr int slots_byte = 2;

constexpr uint8_t drive_present_bit = 0x01;

constexpr uint8_t all_fault_leds = 0x3F;
constexpr uint8_t no_fault_leds = 0x00;

// The data of the firmware-checksum command; the end is included.
struct FirmwareRange {
    uint16_t start, end;
};

// What the self-sense of pbccheck and psccheck records, and how their tests read it back.
#pragma once

#include "modules/management/board_controller/controller.h"
#include "modules/management/controller/required.h"

// Both note in display.cfg when they find nothing. The second records the identity that it finds.
bool sense_bmc();
bool sense_controller();

// Whether the BIOS's name for the board contains `code`.
bool board_has_code(const char* code);

// These write to selfsens.cfg and display.cfg alike.
void record_number(const char* key, uint16_t value);
void record_presence(const char* key, bool present);
void record_sensors(const char* key_format, Bytes sensors);

// The limits 30 % below and above a healthy reading.
uint16_t lower_limit(uint8_t reading);
uint16_t upper_limit(uint8_t reading);

// Reads "YES" or anything else; reports error 1 when the key is missing.
bool require_presence(const char* key, bool& present);

// The package's series of sensors, and the mask that says which of them to test.
struct SensorList {
    int count = 0;
    uint8_t sensors[21];
    uint16_t mask;

    // Reads <name>_00 and on, and <name>_MASK. Reports error 1 when there is no entry.
    bool read(const char* name);
    bool enabled(int index) const { return mask >> index & 1; }
};

// The drive under test: setting it up, and the range of cylinders to test.
#pragma once

#include "modules/storage/dskchk/bios_disk.h"

struct Drive : Geometry {
    uint16_t first_cyl;
    uint16_t last_cyl;  // inclusive
    bool is_set_up;

    uint16_t track_bytes() const { return sectors * sector_bytes; }
    uint16_t track_words() const { return track_bytes() / 2; }
};

extern Drive drive;

// The capacity of a drive like this one with that many cylinders.
int32_t megabytes_of(const Geometry& geometry, int cylinders);

// Checks the geometry and the range against the parameters, fills in `drive`, and resets and diagnoses it.
TestResult hd_drive_setup();

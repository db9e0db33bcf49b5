// The drive under test: finding it, setting it up, and the range of cylinders to test.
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

TestResult hd_drive_setup();
TestResult hd_self_sense();

// The module's parameters. Each comes from the switch "/" + key, else the package, else its default.
#pragma once

#include <stdint.h>

struct Settings {
    uint16_t drive_number;
    uint16_t cylinders, heads, sectors;  // as the BIOS should report them
    uint16_t firstcyl, lastcyl;
    int16_t megabytes;
    uint16_t count;
    uint16_t seed;
    uint32_t checksum;
    int16_t modulus;
    uint16_t media_defects;
    uint16_t zip_retests;
    bool ignore_correctable, ignore_one_ecc;
    bool enable_cid, test_ready, no_reset;
    bool auto_configure, clone;
    char zip_drive[32];
    char astf_file1[80], astf_file2[80];
};

extern Settings settings;

void hd_read_params();
uint16_t read_int_setting(const char* key, uint16_t fallback);

// Draws the seed when none was given. From then on every test and every error block has the same one.
uint16_t test_seed();

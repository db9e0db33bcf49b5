// What the controller says about itself.
#pragma once

#include "common/kolmu.h"

// The controller decides how much it sends, so both records have room to spare.
struct Enquiry {
    uint8_t system_drives;
    uint8_t unused_01[0x27];
    uint8_t firmware_minor;
    uint8_t firmware_major;
    uint8_t unused_2a[2];
    uint8_t offline_count;
    uint8_t unused_2d[3];
    uint8_t critical_count;
    uint8_t unused_31[3];
    uint8_t dead_count;
    uint8_t unused_35[3];
    struct {
        uint8_t target, channel;
    } dead_drives[100];
};

struct Enquiry2 {
    uint8_t unused_00[0x0C];
    uint8_t channels;
    uint8_t unused_0d;
    uint8_t targets;
    uint8_t unused_0f[9];
    uint32_t memory_bytes;
    uint8_t unused_1c[0xE4];
};

static_assert(sizeof(Enquiry) == 256 && sizeof(Enquiry2) == 256);

// The latest answers.
extern Enquiry enquiry;
extern Enquiry2 enquiry2;

// Fetches `enquiry2` and reports nothing.
bool send_enquiry2();

// Fetches both answers.
TestResult fetch_enquiries();

// Records the firmware version and the cache size of the answers fetched.
void record_enquiries();

// Fetches them, and checks the drives' health, the firmware version and the hardware revision.
TestResult test_enquiry();

TestResult check_cache_size();

// The BIOS fixed-disk services, for the drive that `drive_number` names. A status of 0 is success.
#pragma once

#include "common/errors.h"
#include "runtime/far.h"

enum DiskFunction : uint8_t {
    disk_reset = 0x00,
    disk_read = 0x02,
    disk_write = 0x03,
    disk_verify = 0x04,
    disk_format = 0x05,
    disk_parameters = 0x08,
    disk_ready = 0x10,
    disk_diagnostic = 0x14,
    disk_extensions = 0x41,
};

enum DiskStatus : uint8_t {
    disk_ok = 0x00,
    disk_no_address_mark = 0x02,
    disk_no_sector = 0x04,
    disk_no_parameters = 0x07,
    disk_uncorrectable = 0x10,
    disk_corrected = 0x11,
    disk_sense_failed = 0xFF,
};

constexpr uint16_t sector_bytes = 512;

struct Track {
    uint16_t cylinder;
    uint16_t head;

    bool operator==(const Track&) const = default;
};

// Cylinders and heads count from 0, sectors from 1.
struct Geometry {
    uint16_t max_cylinder;
    uint16_t max_head;
    uint16_t sectors;
};

// Reset, the ready test and the controller diagnostic.
uint8_t hd_bios_call(DiskFunction function);

// Read, write and verify. With ignore_correctable, corrected data is success.
uint8_t hd_transfer(DiskFunction function, Track track, uint8_t first_sector, uint8_t count, FarPtr buffer);

// Formats the track with every sector flagged bad; the sector list is built in `buffer`.
uint8_t hd_format_as_bad(Track track, uint8_t sectors, FarPtr buffer);

uint8_t hd_read_geometry(Geometry& geometry);
bool hd_has_extensions();

// One of the "BIOS function" errors; its format uses as much of the place as it needs.
TestResult report_bios_error(ErrorNumber error, DiskFunction function, uint8_t status, Track track = {},
                             uint16_t sector = 0);

// SCSI commands that the controller passes straight on to a drive.
#pragma once

#include <optional>

#include "runtime/format.h"

// The channel in bits 4 to 7, the target in bits 0 to 3.
using DriveAddress = uint8_t;

constexpr DriveAddress drive_address(uint8_t channel, uint8_t target) { return channel << 4 | target; }
constexpr uint8_t most_channels = 16;
constexpr uint8_t most_targets = 16;

constexpr uint16_t block_size = 512;
constexpr uint16_t transfer_blocks = 64;
constexpr uint16_t transfer_size = transfer_blocks * block_size;

// Command identifiers that differ by caller.
constexpr uint8_t identify_inquiry_id = 0x03;
constexpr uint8_t sense_inquiry_id = 0x0A;
constexpr uint8_t transfer_id = 0x34;
constexpr uint8_t read_back_id = 0x35;

struct DriveIdentity {
    bool is_disk;
    char vendor[9];
    char model[17];
    char revision[5];
};

struct Transfer {
    DriveAddress drive;
    uint32_t first_block;
    uint16_t blocks;  // at most transfer_blocks
};

// None of these reports a command that the drive failed.
std::optional<DriveIdentity> scsi_inquiry(DriveAddress drive, uint8_t id, uint16_t pause_ticks = 0);
std::optional<uint32_t> scsi_read_last_block(DriveAddress drive);
bool scsi_test_unit_ready(DriveAddress drive);
bool scsi_read(const Transfer& transfer, FarPtr buffer, uint8_t id = transfer_id);
bool scsi_write(const Transfer& transfer, FarPtr buffer);

// The two lines that show the last command's sense data.
ShortText sense_lines();

// Spins the drive up and sees that it is ready. A failure is reported, but only the next command decides.
void dac_start_unit(DriveAddress drive);

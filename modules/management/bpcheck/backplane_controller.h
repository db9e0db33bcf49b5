// Messages to a backplane's controller. Each reports its own failure.
#pragma once

#include "modules/management/hot_swap/backplane.h"
#include "modules/management/pcf8584/oem_frame.h"

constexpr int bp_slot_count = 6;
constexpr int bp_drive_record_size = 4;

constexpr OemCommand bp_get_counts = {0xE622, slots_byte + 1};
constexpr OemCommand bp_get_supplies = {0xE623, supply_count};
constexpr OemCommand bp_get_scsi_ids = {0xE624, bp_slot_count};
constexpr OemCommand bp_get_drives = {0xE625, bp_slot_count* bp_drive_record_size};
constexpr OemCommand bp_self_test = {0xE6AC, 1};
constexpr OemCommand bp_firmware_checksum = {0xE803, 2};

// The Drubo card, and not the board's own bus controller.
extern bool use_drubo;

// The data of the last good reply to bp_send_command; those of bp_get_drives are kept apart.
extern uint8_t bp_reply_data[48];

// From the last good reply to bp_get_drives.
bool bp_drive_present(int slot);

bool bp_send_command(uint8_t address, OemCommand command, std::span<const uint8_t> data = {});

// Three attempts, or a `single` one.
I2cResult bp_get_device_id(uint8_t address, DeviceId& device, bool single = false);

bool bp_set_leds(uint8_t address, uint8_t leds);

// Each of these two modes lasts until bp_leave_mode, which is due even when entering seemed to fail.
bool bp_enter_manufacturing_mode(uint8_t address);
bool bp_enter_firmware_mode(uint8_t address);

// Leaves the mode, if any, and cold-resets that controller. `data` goes with the leave command.
bool bp_leave_mode(std::span<const uint8_t> data = {});

// The revision of the boot firmware, which answers in firmware-transfer mode. Ends with bp_leave_mode.
struct BootRevision {
    std::optional<uint16_t> value;
    bool mode_left;
};
BootRevision bp_read_boot_revision(uint8_t address, std::span<const uint8_t> leave_data = {});

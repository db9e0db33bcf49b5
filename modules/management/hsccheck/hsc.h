// Messages to the hot-swap controller, through the BMC or the Drubo card. Each reports its own failure.
#pragma once

#include <initializer_list>

#include "modules/management/bmc/messaging.h"
#include "modules/management/controller/identity.h"
#include "modules/management/hot_swap/backplane.h"

constexpr uint8_t HSC_ADDR = 0xC0;
extern uint8_t hsc_addr;

// Slots are numbered from 1.
constexpr int hsc_slot_count = 5;

struct HscCommand {
    uint8_t code;
    int reply_bytes = no_reply;
};

constexpr HscCommand hsc_get_device_id = {0x01, sizeof(DeviceId)};
constexpr HscCommand hsc_cold_reset = {0x02};
constexpr HscCommand hsc_warm_reset = {0x03};
constexpr HscCommand hsc_self_test = {0x04, 1};
constexpr HscCommand hsc_manufacturing_mode = {0x05};
constexpr HscCommand hsc_set_fault_leds = {0x21};
constexpr HscCommand hsc_get_counts = {0x22, slots_byte + 1};
constexpr HscCommand hsc_get_supplies = {0x23, supply_count};
constexpr HscCommand hsc_get_scsi_ids = {0x24, hsc_slot_count};
constexpr HscCommand hsc_get_drive = {0x25, 5};
constexpr HscCommand hsc_set_threshold = {0x26};
constexpr HscCommand hsc_get_threshold = {0x27, 1};
constexpr HscCommand hsc_set_event_enable = {0x28};
constexpr HscCommand hsc_get_event_enable = {0x29, 1};
constexpr HscCommand hsc_rearm = {0x2A};
constexpr HscCommand hsc_get_event_status = {0x2B, 1};
constexpr HscCommand hsc_read_sensor = {0x2D, 1};

enum ThresholdSelector : uint8_t { upper_fatal, upper_warning, lower_fatal, lower_warning };

// From now on messages go through the Drubo card.
void take_drubo_road();
inline bool use_drubo() { return direct_road != nullptr; }

// The reply's data go to bmc_reply_data.
bool hsc_send_command(HscCommand command, std::initializer_list<uint8_t> data = {});

// These give nothing after a failure. The first is for a reply of one byte.
std::optional<uint8_t> hsc_ask(HscCommand command, std::initializer_list<uint8_t> data = {});
std::optional<DeviceId> hsc_read_device_id();
std::optional<bool> hsc_drive_present(uint8_t slot);

// Both wait until the controller is back.
TestResult cold_reset();
TestResult warm_reset();

// Firmware-transfer mode, and the one command that we give in it.
bool hsc_fw_enter();
bool hsc_fw_exit();
std::optional<uint16_t> hsc_fw_checksum(FirmwareRange range);

// For the clean-up: makes sure of the exit once hsc_fw_enter has been called.
void restore_firmware_mode();

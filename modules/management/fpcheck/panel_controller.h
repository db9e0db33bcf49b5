// Messages to the Fenwo front panel and to its neighbours on the bus.
#pragma once

#include "modules/management/pcf8584/oem_frame.h"

constexpr uint8_t FP_ADDR = 0xA2;

constexpr OemCommand fp_drive_led_on = {0xE610};
constexpr OemCommand fp_drive_led_off = {0xE611};
constexpr OemCommand fp_cooling_led_on = {0xE612};
constexpr OemCommand fp_cooling_led_off = {0xE613};
constexpr OemCommand fp_power_led_on = {0xE614};
constexpr OemCommand fp_power_led_off = {0xE615};
constexpr OemCommand fp_pulse_nmi = {0xE616};
constexpr OemCommand fp_get_chassis = {0xE61A, 2};

// The chassis status word. A switch's bit is set while it is closed.
constexpr uint16_t chassis_power_fault_led = 0x0100;
constexpr uint16_t chassis_cooling_fault_led = 0x0200;
constexpr uint16_t chassis_drive_fault_led = 0x0400;
constexpr uint16_t chassis_secure_mode = 0x0800;
constexpr uint16_t chassis_power_button = 0x0001;
constexpr uint16_t chassis_reset_button = 0x0002;
constexpr uint16_t chassis_nmi_button = 0x0004;
constexpr uint16_t chassis_switches[] = {0x0008, 0x0040, 0x0080};

// Sends a command and reports its failure.
TestResult fp_command(OemCommand command, uint8_t address = FP_ADDR, std::span<const uint8_t> data = {});

// Nothing after a reported failure.
std::optional<uint16_t> fp_read_chassis();
std::optional<DeviceId> fp_get_device_id(uint8_t address);

// A brief, silent look for a controller that may not be fitted.
I2cResult fp_probe(uint8_t address, DeviceId& device);

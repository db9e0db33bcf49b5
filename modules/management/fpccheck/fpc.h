// The front panel controller. Every routine here reports its own failures.
#pragma once

#include "modules/management/bmc/messaging.h"
#include "modules/management/controller/identity.h"

constexpr uint8_t FPC_ADDR = 0x22;
constexpr uint8_t fpc_device_id = 1;

// The chassis status.
constexpr uint8_t chassis_fail_led_on = 0x01;
constexpr uint8_t chassis_power_button = 0x02;
constexpr uint8_t chassis_reset_button = 0x04;
constexpr uint8_t chassis_secure_mode = 0x08;
constexpr uint8_t chassis_switch_open = 0x40;

// Sets `torvek_mode` from the BMC's device ID. False when the BMC does not tell it; reports nothing.
bool identify_interface();

std::optional<DeviceId> fpc_read_device_id();
std::optional<uint8_t> fpc_run_self_test();
std::optional<uint16_t> fpc_read_rom_checksum();

// A busy wait that a Ctrl-Break ends: it looks for a pending one every 100 ms. The operator's waits use it.
void fpc_pause(uint32_t milliseconds);

// Takes two seconds: the controller needs them to notice a change.
constexpr uint16_t fpc_status_read_pause_ms = 2000;
std::optional<uint8_t> fpc_read_chassis();

TestResult fpc_warm_reset();
TestResult fpc_cold_reset();

// In this mode the reset button does not reset the machine. Only a cold reset ends it.
TestResult fpc_enter_test_mode();

// In secure mode the power button does not switch the machine off. Both check the chassis status.
TestResult fpc_secure_on();
TestResult fpc_secure_off();

// Set while the power-failure LED may be on because of us.
extern bool fpc_led_pending;
TestResult fpc_set_fail_led(bool on);

// The module's `cleanup`: undoes what an interrupted test has changed.
void fpc_cleanup(uint16_t status);

// The power share controller.
#pragma once

#include "modules/management/board_controller/controller.h"

constexpr uint8_t PSC_ADDR = 0xC8;

enum PscCommand : uint8_t { self_test = 0x04, read_supply_status = 0x1A, read_rom_checksum = 0x23 };

// A confused controller needs two seconds after its reset before it answers.
constexpr Recovery psc_recovery = {.reset_ticks = 36, .pause_ticks = 6};

// The supply status has two bits for each supply.
constexpr int supply_count = 3;
constexpr bool supply_present(uint8_t status, int supply) { return status >> 2 * supply & 1; }
constexpr bool supply_faulty(uint8_t status, int supply) { return status >> 2 * supply & 2; }

inline Reading psc_read_sensor(uint8_t sensor) { return ask(read_sensor, bytes_of(sensor)); }

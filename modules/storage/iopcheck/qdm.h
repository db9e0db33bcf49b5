// The QDM module: whether it is there, its status register, and the sizes of its memories.
#pragma once

#include "common/kolmu.h"

constexpr uint32_t mb = 0x100000;

constexpr uint32_t status_port_bits = 0x03;
constexpr uint32_t status_port_bit1 = 0x02;

bool qdm_module_present();

// These need map_sram_and_status.
uint32_t read_module_status();
void write_module_status(uint32_t value);

// 0 when there is no battery, else its state of charge.
constexpr uint8_t battery_state(uint32_t status) { return status >> 2 & 3; }

// With `set` it sets bit 0 of the status register. Without, it fails when that bit is set.
TestResult qdm_module_bit0(bool set);

// In MB. It overwrites the DRAM and leaves it mapped.
uint16_t qdm_size_dram();

// In KB. It needs map_sram_and_status and keeps the contents.
uint16_t qdm_size_sram();

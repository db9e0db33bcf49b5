// The QDM module: whether it is there, its status register, and the sizes of its memories.
#pragma once

#include <optional>

#include "common/kolmu.h"

constexpr uint32_t mb = 0x100000;
constexpr uint32_t kilobyte = 1024;

// The flash that the flash window reaches.
constexpr uint32_t flash_size = mb;

constexpr uint32_t status_port_bits = 0x03;
constexpr uint32_t status_port_bit1 = 0x02;

// The presence bit, which a module that has failed can still show.
bool qdm_module_present();

// These need map_sram_and_status.
uint32_t read_module_status();
void write_module_status(uint32_t value);

// A status register of all ones is nothing driving the bus: a module that does not answer.
constexpr bool module_answers(uint32_t status) { return status != UINT32_MAX; }

// Error 15 unless the module is present and answers; it leaves the window mapped for the status register.
bool require_module();

// 0 when there is no battery, else its state of charge.
constexpr uint8_t battery_state(uint32_t status) { return status >> 2 & 3; }

// With `set` it sets bit 0 of the status register. Without, it fails when that bit is set.
TestResult qdm_module_bit0(bool set);

// Sets that bit after a test where the module can be reached, and says nothing where it cannot.
void qdm_mark_tested();

// In MB. It overwrites the DRAM and leaves it mapped. Nothing after a mapping that failed.
std::optional<uint16_t> qdm_size_dram();

// In KB. It needs map_sram_and_status and keeps the contents.
uint16_t qdm_size_sram();

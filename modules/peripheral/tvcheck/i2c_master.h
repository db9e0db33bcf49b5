// An I2C master that moves the lines itself. A missing acknowledge does not stop a transfer, and an absent
// device reads as FFh. Addresses are those for writing.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <span>

void i2c_write_block(uint8_t address, std::initializer_list<uint8_t> bytes);

// False when the device did not acknowledge its address.
bool i2c_read_block(uint8_t address, std::span<uint8_t> bytes);

// Writes the register's index, then reads one byte after a repeated start.
uint8_t i2c_read_register(uint8_t address, uint8_t index);

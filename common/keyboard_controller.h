// The 8042 keyboard controller. Every wait is bounded: false or nothing means that it did not answer.
#pragma once

#include <stdint.h>

#include <optional>

bool kbc_command(uint8_t command);
bool kbc_write_data(uint8_t value);
std::optional<uint8_t> kbc_read_data();

// Waits until the controller has taken the last byte.
bool kbc_wait_ready();

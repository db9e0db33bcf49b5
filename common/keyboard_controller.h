// The 8042 keyboard controller. Every wait is bounded: false means that it did not answer.
#pragma once

#include <stdint.h>

bool kbc_command(uint8_t command);
bool kbc_write_data(uint8_t value);

// Waits until the controller has taken the last byte.
bool kbc_wait_ready();

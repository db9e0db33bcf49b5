// Commands to the BMC itself.
#pragma once

#include "modules/management/bmc/messaging.h"

constexpr uint8_t bmc_get_device_id = 0x01;
constexpr uint8_t bmc_write_event_byte = 0x1C;
constexpr uint8_t bmc_read_event_byte = 0x1D;

// A threshold test keeps only these bits of the event byte, so that its events stay in the BMC's buffer.
constexpr uint8_t bmc_event_bits_kept = 0x7E;

// Sends as much of `data` as the command takes; the answer, if it has one, goes to bmc_reply_data. False
// when every try failed; reports nothing.
bool bmc_command(uint8_t command, Bytes data = {});

// Sends a command without data once, and neither reads an answer nor asks whether it arrived.
inline void bmc_short_command(uint8_t command) { smic_write_command(command); }

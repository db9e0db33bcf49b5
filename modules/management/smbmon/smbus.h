// The SMBus host in the power-management function of the TRUX4 bridge.
#pragma once

#include <optional>

#include "modules/management/smbmon/messages.h"

// Nothing when all went well. The driver reports no error itself.
using SmbusFailure = std::optional<Error>;

// Finds the host and switches it on. Call smbus_release afterwards, even after a failure.
SmbusFailure smbus_init();

// Puts back whatever smbus_init has changed. Unless that had succeeded, the answer is host_not_connected.
SmbusFailure smbus_release();

// Ends a transfer that is still running.
void smbus_kill();

SmbusFailure smbus_write_byte(uint8_t slave, uint8_t command, uint8_t data);
SmbusFailure smbus_write_word(uint8_t slave, uint8_t command, uint16_t data);

// Once the transfer has started, `data` gets the host's data registers whether it succeeds or not.
SmbusFailure smbus_read_byte(uint8_t slave, uint8_t command, uint8_t& data);
SmbusFailure smbus_read_word(uint8_t slave, uint8_t command, uint16_t& data);

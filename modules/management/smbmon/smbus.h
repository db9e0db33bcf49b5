// The SMBus host in the power-management function of the TRUX4 bridge.
#pragma once

#include <optional>

#include "modules/management/smbmon/messages.h"

// Nothing when all went well. The driver reports no error itself.
using SmbusFailure = std::optional<Error>;

// Finds the host and switches it on. Call smbus_release afterwards, even after a failure.
SmbusFailure smbus_init();

// Puts back whatever smbus_init has changed; does nothing when there is nothing to put back.
SmbusFailure smbus_release();

// Ends a transfer that is still running.
void smbus_kill();

SmbusFailure smbus_write_byte(uint8_t slave, uint8_t command, uint8_t data);

// Once the transfer has started, `data` gets the host's data register whether it succeeds or not.
SmbusFailure smbus_read_byte(uint8_t slave, uint8_t command, uint8_t& data);

// One request and its reply through a PCF8584, timed by the 1 kHz tick (timer_tick.h).
#pragma once

#include <span>

#include "modules/management/pcf8584/i2c_result.h"
#include "modules/management/pcf8584/registers.h"

enum class PcfCode : uint8_t {
    success = 0,
    timeout = 1,
    no_acknowledge = 2,
    bus_error = 3,
    lost_arbitration = 4,
    not_addressed = 5,
    unexpected_status = 6,
    no_stop = 7,
};

const char* pcf_code_text(PcfCode code);

// A reply as it arrived, from our own address on.
struct I2cReply {
    uint8_t bytes[50];
    uint8_t count = 0;

    std::span<const uint8_t> frame() const { return {bytes, count}; }
};

// What the driver has to know about the controllers that a program talks to. Each program defines it.
struct PcfSettings {
    uint16_t rx_timeout;  // milliseconds for the first byte of a reply
    bool trace_wait;
    // The second byte of the frames that are answered slowly, if there are any.
    uint8_t slow_function = 0;
};
extern PcfSettings pcf_settings;

// Sends a frame, whose first byte is its destination, and waits for a frame in return.
I2cResult i2c_transact(const PcfLocation& location, std::span<const uint8_t> frame, I2cReply& reply);

// The PCF8584 I2C bus controller. S0 is the shift register; S1, at the next port, is control and status.
#pragma once

#include <stdint.h>

// Our own address on the bus: a controller answers by writing to it as bus master.
constexpr uint8_t PC_OWN_ADDR = 0xA0;
constexpr uint8_t i2c_read_bit = 0x01;

struct PcfLocation {
    uint16_t s0;
    uint8_t clock;  // for register S2
    const char* name;
};

constexpr PcfLocation pcf_on_drubo_card = {0x310, 0x1C, "I2C Adapter Card"};
constexpr PcfLocation pcf_on_board = {0xCA0, 0x18, "Fenwo"};

// S1 as written. While serial output is off, S0 leads to the own-address register or, if selected, to S2.
constexpr uint8_t pcf_pin = 0x80;
constexpr uint8_t pcf_serial_output = 0x40;
constexpr uint8_t pcf_select_clock = 0x20;
constexpr uint8_t pcf_start = 0x04;
constexpr uint8_t pcf_stop = 0x02;
constexpr uint8_t pcf_acknowledge = 0x01;
constexpr uint8_t pcf_offline = pcf_pin;
constexpr uint8_t pcf_online = pcf_pin | pcf_serial_output;

// S1 as read. PIN clears when a byte has been transferred.
constexpr uint8_t pcf_not_initialised = 0x40;
constexpr uint8_t pcf_stop_seen = 0x20;
constexpr uint8_t pcf_bus_error = 0x10;
constexpr uint8_t pcf_no_acknowledge = 0x08;
constexpr uint8_t pcf_addressed = 0x04;
constexpr uint8_t pcf_lost_arbitration = 0x02;
constexpr uint8_t pcf_bus_free = 0x01;

// The board's PCF8584 with time-outs on the BIOS clock, for a program that leaves the timer's rate alone.
#pragma once

#include <span>

#include "modules/management/pcf8584/registers.h"

enum class PanelSend : uint8_t {
    success = 0,
    bus_busy = 1,
    deadline_passed = 2,
    negative_count = 3,
    lost_arbitration = 4,
    bus_error = 5,
    empty_frame = 0xFF,
};

enum class PanelReceive : uint8_t {
    success = 0,
    nothing_arrived = 1,
    not_addressed = 2,
    read_request = 3,
    too_long = 4,
    cut_short = 5,
};

// Puts the controller on the bus. Gives 0, or pcf_not_initialised when no controller took the settings.
uint8_t fpbus_init(uint8_t own_address = PC_OWN_ADDR, uint8_t clock = pcf_on_board.clock);

// Repeats the bytes until they are acknowledged or the time is up.
PanelSend fpbus_send(uint8_t address, const uint8_t* data, int count, uint16_t milliseconds);

// The same for a frame whose first byte is its destination.
PanelSend fpbus_send_frame(std::span<const uint8_t> frame, uint16_t milliseconds);

// Takes the next frame sent to us, from our own address on.
PanelReceive fpbus_receive(std::span<uint8_t> buffer, size_t& count, uint16_t milliseconds);

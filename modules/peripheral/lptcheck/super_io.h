// The five families of super-I/O chips that can switch their parallel port's mode.
#pragma once

#include <span>

#include "modules/peripheral/lptcheck/parallel_port.h"

// Every operation gets the chip's index port; the data port is the next one.
struct SioDriver {
    std::span<const uint16_t> ports;  // where the chip may be, in the order to try
    uint8_t unsupported_modes;        // bit 0 unidirectional, 1 bidirectional, 2 EPP, 3 ECP
    bool (*detect)(uint16_t index_port);
    void (*save)(uint16_t index_port);
    void (*set_mode)(PortMode mode, uint16_t index_port);
    void (*restore)(uint16_t index_port);
};

// Indexed by chip type. Type 0, no chip, is empty.
constexpr uint16_t last_sio_type = 5;
extern const SioDriver sio_driver[last_sio_type + 1];

struct SioChip {
    uint16_t type;
    uint16_t index_port;
};

// The first chip that answers, trying the types in order; zeros when none does.
SioChip find_sio_chip();

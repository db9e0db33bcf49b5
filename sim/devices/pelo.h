// The PELO system-monitor ASIC, which turns the chipset's system errors into an NMI.
#pragma once

#include "sim/devices/chipset_chip.h"
#include "sim/devices/system_control.h"

namespace sim {

// Holds the chip's configuration registers and latches system errors. signal_system_error sets a
// status bit and raises an NMI if the control register allows it; a program clears the bit by
// writing 1 to it.
class Pelo : public ChipsetChip {
public:
    static constexpr uint8_t control_register = 0x52;
    static constexpr uint8_t status_register = 0x80;

    explicit Pelo(Board& board)
        : ChipsetChip(board, {0, 0x0F}, settings::pelo_device_id, 0xFF00, {}),
          system_control_(board.get<SystemControl>()) {
        define(control_register, 2, 0x0101 | nmi_on_error, 0xFFFF);
        for (uint8_t offset = 0x60; offset < 0x90; offset += 4)
            define(offset, 4, offset * 0x01030507u, UINT32_MAX);
        // Must follow the loop, which also fills register 80h with a writable pattern.
        define(status_register, 4, 0, 0);
        cleared_by_one[status_register] = 0xFF;
    }

    void signal_system_error() {
        // Latched even when no NMI follows.
        config[status_register] |= 0x01;
        if (present && config[control_register] & nmi_on_error) system_control_.raise_nmi();
    }

private:
    static constexpr uint8_t nmi_on_error = 0x08;

    SystemControl& system_control_;
};

}  // namespace sim

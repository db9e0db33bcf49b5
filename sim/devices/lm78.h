// The LM78 and LM79 hardware monitors, on the ISA bus and as SMBus slaves.
#pragma once

#include "sim/devices/hardware_monitor.h"
#include "sim/devices/smbus_host.h"

namespace sim {

class Lm78 : public HardwareMonitor {
public:
    static constexpr uint8_t address_register = 0x48, id_register = 0x49;
    static constexpr uint8_t smbus_address = 0x2D;
    static constexpr uint16_t isa_base = 0x290;

    Lm78(Board& board, SmbusHost& host) : HardwareMonitor(board) {
        registers[address_register] = smbus_address;
        host.slaves[smbus_address] = {[this](uint8_t index) { return read_with_id(index); },
                                      [this](uint8_t index, uint8_t value) { write(index, value); }};
        board.ports.map(
            isa_base + 5, 2,
            [this](uint16_t offset) { return !on_isa       ? 0xFF
                                             : offset == 0 ? index_
                                                           : read_with_id(index_); },
            [this](uint16_t offset, uint8_t value) {
                if (offset == 0) index_ = value;
                if (offset == 1 && on_isa) write(index_, value);
            });
    }

    bool is_lm79 = false;
    bool on_isa = true;

private:
    // Only the LM79 has an identity, and a fifth VID input beside it.
    uint8_t read_with_id(uint8_t index) {
        return index == id_register && is_lm79 ? 0x80 | vid >> 4 : read(index);
    }

    uint8_t index_ = 0;
};

}  // namespace sim

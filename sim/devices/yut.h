// The YUT super-I/O chip's configuration window: an index port and a data port.
#pragma once

#include "sim/machine/board.h"

namespace sim {

// The first port selects a register and the second reads or writes it. The selected index outlives
// a move by strap_to(). The port handlers hold this object's address, so it must stay where it was
// built.
class Yut : public Device {
public:
    static constexpr uint8_t id_register = 0x00;
    static constexpr uint8_t revision_register = 0x01;

    explicit Yut(Board& board) : ports_(board.ports) { strap_to(0x398); }

    std::map<uint8_t, uint8_t> registers = {
        {id_register, 0xA0}, {revision_register, 0x02},
        {0x02, 0x41},        {0x03, 0x08},
        {0x10, 0x01},        {0x11, 0x01},
        {0x20, 0x09},        {0x21, 0x01},
        {0x30, 0x11},        {0x31, 0x15},
        {0x40, 0x03},        {0x41, 0x01},
        {0x50, 0x01},
    };

    void strap_to(uint16_t port) {
        // The old claim goes first, so that the chip answers at one place at a time.
        if (claim_) ports_.unmap(*claim_);
        claim_ = ports_.map(
            port, 2, [this](uint16_t offset) { return offset == 0 ? index_ : registers[index_]; },
            [this](uint16_t offset, uint8_t value) {
                if (offset == 0) index_ = value;
                // Indexes 00h and 01h, the id and the revision, ignore writes.
                if (offset == 1 && index_ > revision_register) registers[index_] = value;
            });
    }

    void record_state(MachineState& state) const override {
        for (const auto& [index, value] : registers) state[format("YUT register %02Xh", index)] = value;
    }

private:
    Ports& ports_;
    std::optional<Ports::Id> claim_;
    uint8_t index_ = 0;
};

}  // namespace sim

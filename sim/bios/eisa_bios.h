// The EISA configuration memory and its services on interrupt 15h, D800h to D803h.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class EisaBios : public Device {
public:
    using FunctionBlock = std::array<uint8_t, 320>;  // as the read service hands it out

    struct Slot {
        uint16_t checksum = 0;
        std::vector<FunctionBlock> functions;
        bool operator==(const Slot&) const = default;
    };

    explicit EisaBios(Board& board);

    // At first the system board alone.
    std::array<Slot, 16> slots;

    // Values of AX to the status that they fail with.
    std::map<uint16_t, uint8_t> failures;

    // Unpacks a block as the write service takes it. Throws std::out_of_range when it is damaged.
    static Slot unpack(const std::vector<uint8_t>& block);

    // The slots' configuration lies in nonvolatile memory.
    void take_nonvolatile(const Device& before) override {
        slots = static_cast<const EisaBios&>(before).slots;
    }

private:
    uint8_t serve(Call& call);
    uint8_t write_slot(const std::vector<uint8_t>& block);

    size_t next_slot_ = slots.size();
};

}  // namespace sim

// D0000h-DFFFFh: DRAM or the option ROM on the PCI bus, as the chips' attribute registers say.
#pragma once

#include "sim/devices/chipset_chip.h"

namespace sim {

class ShadowArea : public Device {
public:
    static constexpr uint32_t base = 0xD0000;
    static constexpr uint32_t bytes = 64 * kib;

    explicit ShadowArea(Board& board);

    std::vector<const ChipsetChip*> memory_controllers;
    // Without any, the bus gets whatever memory does not claim.
    std::vector<const ChipsetChip*> bus_bridges;

    std::span<uint8_t> dram;
    std::vector<uint8_t> option_rom;

    // The DRAM's contents, and the writes that nobody claimed: each is a bus error.
    void record_state(MachineState& state) const override;

private:
    uint8_t read(uint32_t offset) const;
    void write(uint32_t offset, uint8_t value);

    int unclaimed_writes_ = 0;
};

}  // namespace sim

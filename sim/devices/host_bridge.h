// The K7312 and Q73JN host bridges, with 16 MiB in bank 0.
#pragma once

#include "sim/devices/chipset_chip.h"

namespace sim {

class HostBridge : public ChipsetChip {
public:
    enum class Model { k7312, q73jn };

    static constexpr uint8_t configuration_register = 0x50;
    static constexpr uint8_t deturbo_register = 0x52;
    static constexpr uint8_t row_type_register = 0x55;      // a word
    static constexpr uint8_t row_boundary_register = 0x60;  // eight bytes, in units of 8 MiB
    static constexpr uint8_t dram_hole_register = 0x68;
    static constexpr uint32_t hole_base = 15 * mib;

    HostBridge(Board& board, Model model, uint8_t bus = 0);

    // A byte that writes reach through the hole.
    std::optional<uint32_t> leaking_address;

    // How much longer the processor takes with its cache off while the deturbo counter runs.
    double deturbo_slowdown = 4;

    void write_config(uint8_t offset, int size, uint32_t value) override;

private:
    void steer_hole();
    void set_speed();

    Board& board_;
    Time full_speed_;
    std::optional<Memory::Id> hole_;
};

}  // namespace sim

// The server chipset's KMC memory controller: its registers and its address decoder. kmc_ecc.h has its ECC.
#pragma once

#include "sim/devices/chipset_chip.h"

namespace sim {

class Kmc : public ChipsetChip {
public:
    static constexpr uint8_t base_address_register = 0x40;
    static constexpr uint8_t row_limit_register = 0x60;  // four dwords; the high words count 4 MiB
    static constexpr uint8_t single_bit_address_register = 0x74;
    static constexpr uint8_t double_bit_address_register = 0xA8;
    static constexpr uint8_t memory_error_command_register = 0xC0;
    static constexpr uint8_t memory_error_status_register = 0xC2;
    static constexpr uint8_t system_error_command_register = 0xC4;

    // Each has two banks of 4 MiB. Controller 0 holds the shadow area.
    Kmc(Board& board, uint8_t number, uint8_t bus = 0);

    // Makes it one of the steppings that show their identity at 04h and nothing at 00h.
    void move_identity();

    uint64_t address_lines_stuck_low = 0;

    // Where in DRAM a 36-bit address lies, past the gaps.
    std::optional<uint32_t> decode(uint64_t physical) const;

private:
    Memory& memory_;
};

}  // namespace sim

// A desktop memory controller of the K7150 series, with 8 MiB in each of its first two rows.
#pragma once

#include "sim/devices/chipset_chip.h"

namespace sim {

class K7150 : public ChipsetChip {
public:
    static constexpr uint8_t pci_control_register = 0x50;   // bit 7: ECC
    static constexpr uint8_t row_boundary_register = 0x60;  // six bytes, in units of 4 MiB
    static constexpr uint8_t row_type_high_register = 0x67;
    static constexpr uint8_t row_type_register = 0x68;

    K7150(Board& board, uint16_t device_id)
        : ChipsetChip(board, {}, device_id, bridge_class,
                      {
                          {pci_control_register, 0x00000080, 0x000000FF},
                          {row_boundary_register, 0x04030201, UINT32_MAX},
                          {row_boundary_register + 4, 0x00000404, UINT32_MAX},
                          {row_type_register, 0x00000003, 0x000000FF},
                      }) {}
};

}  // namespace sim

// The server chipset's KPB PCI bridge.
#pragma once

#include "sim/devices/chipset_chip.h"

namespace sim {

// Sets up the registers of one PCI bridge and decides from one of them which addresses it claims.
// The bridge number selects the device number and some initial values: bridge 0 starts with its
// top of memory enabled and its attributes set, while other bridges start with both at zero.
// claims_address reads the register on each call, so a later change to it counts at once.
class Kpb : public ChipsetChip {
public:
    static constexpr uint8_t top_of_memory_register = 0x40;  // MiB, enabled by bit 31

    // Bridge 0 takes the writes to the shadowed ROM, and everything above 16 MiB.
    Kpb(Board& board, uint8_t number, uint8_t bus = 0)
        : ChipsetChip(board, {bus, uint8_t(0x18 + number)}, settings::kpb_device_id, bridge_class,
                      {
                          {0x0C, 0x00002008, 0x0000FF00},
                          {top_of_memory_register, number == 0 ? 0x80000010 : 0, 0x8000FFFF},
                          {0x48, 0x00001806u + number * 0x01010100, 0xFFFF0006},
                          {0x4C, 0x00000039, 0x0000007C},
                          {0x50, 0x00008000, 0x0200FF00},
                          {0x54, 0x00000102, 0x0000037B},
                          {0x58, 0x22222300, 0x33222300},
                          {attribute_register, number == 0 ? 0x22220022u : 0, 0x33333333},
                          {0x78, 0x000000F0, 0x0FFFFCF0},
                          {0x7C, 0xFD000803, 0xFFF00A9F},
                          {0x88, 0x00000FE0, 0x8000FFFF},
                          {0x8C, 0x00000FEB, 0x0000FFFF},
                          {0x98, 0xFFF00000, 0xFFF0FFF0},
                          {0xA4, 0x00FEC000, 0x0FFFFFF0},
                          {0xB4, 0x00000412, 0},
                          {0xB8, 0x0000000A, 0xF000FFFF},
                          {0xBC, 0x00000001, 0x00000001},
                          {0xC8, 0x00400003, 0xFFFF001F},
                      }) {}

    // Compares whole MiB and has no upper end: with 80000010h, FFFFFFh lies in MiB 15 and is
    // refused, 1000000h in MiB 16 and is claimed.
    bool claims_address(uint64_t physical) const {
        const uint32_t top = get(top_of_memory_register);
        return present && top >> 31 && physical / mib >= (top & 0xFFFF);
    }
};

}  // namespace sim

// What the chipset vendor's PCI functions have in common.
#pragma once

#include "build_settings.h"
#include "sim/devices/pci_bus.h"

namespace sim {

class ChipsetChip : public PciFunction {
public:
    static constexpr uint8_t revision_register = 0x08;
    static constexpr uint8_t attribute_register = 0x5C;
    static constexpr uint16_t bridge_class = 0x0600, memory_class = 0x0500;

    struct Register {
        uint8_t offset;
        uint32_t value;
        uint32_t writable_bits;
    };

    ChipsetChip(Board& board, PciAddress place, uint16_t device_id, uint16_t class_code,
                std::initializer_list<Register> registers)
        : PciFunction(board, place, settings::chipset_vendor_id, device_id) {
        set(revision_register, 4, class_code << 16 | 0x02);
        for (const Register& entry : registers) define(entry.offset, 4, entry.value, entry.writable_bits);
    }

    // Attribute bits that act as on or off whatever the register shows.
    uint16_t attributes_stuck_on = 0;
    uint16_t attributes_stuck_off = 0;

    // Whether it claims an access to that 16 KiB block of D0000h-DFFFFh.
    enum class Access { read = 1, write = 2 };
    bool claims(Access access, int block) const {
        const uint16_t attributes =
            (get(attribute_register, 2) | attributes_stuck_on) & ~attributes_stuck_off;
        return present && attributes >> 4 * block & static_cast<int>(access);
    }
};

}  // namespace sim

// A ZMB PCI bridge. While bit 2 of its GMR1 is set, bridge 0 shows the ZMA's shared registers for its own.
#pragma once

#include "sim/devices/chipset_chip.h"

namespace sim {

class Zmb : public ChipsetChip {
public:
    static constexpr uint8_t gmr1_register = 0x52;
    static constexpr uint8_t zma_view = 0x04;

    Zmb(Board& board, uint8_t number)
        : ChipsetChip(board, {0, uint8_t(0x10 + number)}, settings::zmb_device_id, bridge_class, {}),
          has_zma_view_(number == 0) {
        for (int offset = first_shared; offset <= last_shared; ++offset)
            define(offset, 1, offset ^ 0x5A, 0xFF);
        zma = config;
        // The bits that tell the bridges apart.
        config[0x50] |= number & 1;
        config[0x56] ^= number + 1;
    }

    std::array<uint8_t, 256> zma;

    uint32_t read_config(uint8_t offset, int size) override {
        uint32_t value = 0;
        while (size-- > 0) value = value << 8 | shown(offset + size);
        return value;
    }

private:
    static constexpr uint8_t first_shared = 0x50, last_shared = 0xA7;

    uint8_t shown(uint8_t offset) const {
        const bool shared = offset >= first_shared && offset <= last_shared;
        if (!shared || !has_zma_view_ || !(config[gmr1_register] & zma_view)) return config[offset];
        return zma[offset] | (offset == gmr1_register ? zma_view : 0);
    }

    bool has_zma_view_;
};

}  // namespace sim

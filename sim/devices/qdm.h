// The QDM RAID module: DRAM with parity, SRAM, flash, a status register and a battery. The x470 maps them.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class Qdm : public Device {
public:
    enum Battery : uint8_t { no_battery, charged, fast_charging, charge_pending };

    explicit Qdm(Board& board) {
        for (size_t i = 0; i < flash.size(); ++i) flash[i] = i * 7 + i / 509;
        lose_contents();
        board.ports.map(
            0xC30, 1, [this](uint16_t) { return fitted ? 0x02 : 0x00; }, nullptr);
    }

    bool fitted = true;
    bool answers = true;  // when not, its presence bit still says fitted, but nothing of it answers the bus
    std::vector<uint8_t> dram = std::vector<uint8_t>(4 * mib);
    std::vector<uint8_t> sram = std::vector<uint8_t>(2 * kib);  // a byte for each dword of its 8 KB
    std::vector<uint8_t> flash = std::vector<uint8_t>(mib);
    Battery battery = charged;
    uint8_t port = 0;  // bits 0 and 1 of the status register

    // Bits of the dword at that offset that read 0.
    struct StuckBits {
        uint32_t offset;
        uint32_t low;
    };
    std::optional<StuckBits> dram_stuck, sram_stuck;
    std::optional<uint32_t> bad_parity_offset;
    uint8_t port_stuck_low = 0;
    bool battery_flat = false;
    bool sram_repeats = true;  // beyond its end; otherwise nothing answers there

    uint32_t read_status() const { return battery << 2 | (port & ~port_stuck_low); }
    void write_status(uint32_t value) { port = value & 3; }

    uint32_t read_sram(uint32_t offset) const {
        if (!has_sram_at(offset)) return UINT32_MAX;
        return 0xFFFFFF00 | (sram[offset / 4 % sram.size()] & ~stuck_bits(sram_stuck, offset));
    }

    void write_sram(uint32_t offset, uint8_t value) {
        if (has_sram_at(offset)) sram[offset / 4 % sram.size()] = value;
    }

    static uint32_t stuck_bits(const std::optional<StuckBits>& stuck, uint32_t offset) {
        return stuck && stuck->offset == offset ? stuck->low : 0;
    }

    // The flash keeps its contents; DRAM and SRAM keep theirs while the battery holds.
    void take_nonvolatile(const Device& before) override {
        const auto& old = static_cast<const Qdm&>(before);
        flash = old.flash;
        dram = old.dram;
        sram = old.sram;
        if (old.battery_flat || old.battery == no_battery) lose_contents();
    }

    void power_cycle() override {
        port = 0;
        if (battery_flat || battery == no_battery) lose_contents();
    }

private:
    bool has_sram_at(uint32_t offset) const { return sram_repeats || offset / 4 < sram.size(); }

    void lose_contents() {
        std::ranges::fill(dram, 0);
        for (size_t i = 0; i < sram.size(); ++i) sram[i] = i * 29;
    }
};

}  // namespace sim

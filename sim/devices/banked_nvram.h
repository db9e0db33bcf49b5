// The configuration memory in the clock's second bank: an address in registers 50h and 51h, its byte in 53h.
#pragma once

#include "sim/devices/cmos.h"

namespace sim {

class BankedNvram : public Device {
public:
    explicit BankedNvram(Board& board) : cmos_(board.get<Cmos>()) {
        cmos_.write_hooks[status_a] = [this](uint8_t) { first_bank_ = cmos_.bytes; };
        add_register(0x50, [this] { return &address_low_; });
        add_register(0x51, [this] { return &address_high_; });
        add_register(0x53, [this] { return &bytes[(address_high_ << 8 | address_low_) % bytes.size()]; });
    }

    std::array<uint8_t, 0x2000> bytes{};

    // Whoever selected the bank finds its address where they left it.
    void record_state(MachineState& state) const override {
        state["banked address"] = address_high_ << 8 | address_low_;
    }

    // Battery-backed, as the CMOS.
    void take_nonvolatile(const Device& before) override {
        bytes = static_cast<const BankedNvram&>(before).bytes;
    }

private:
    static constexpr uint8_t status_a = 0x0A;

    bool selected() const { return cmos_.bytes[status_a] & 0x10; }

    void add_register(uint8_t index, std::function<uint8_t*()> cell) {
        cmos_.read_hooks[index] = [=, this] { return selected() ? *cell() : cmos_.bytes[index]; };
        cmos_.write_hooks[index] = [=, this](uint8_t value) {
            if (!selected()) return;
            *cell() = value;
            cmos_.bytes[index] = first_bank_[index];  // the write never reached the CMOS cell
        };
    }

    Cmos& cmos_;
    std::array<uint8_t, 128> first_bank_{};
    uint8_t address_low_ = 0;
    uint8_t address_high_ = 0;
};

}  // namespace sim

// The board BIOS's cache control on interrupt 15h.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class CacheService : public Device {
public:
    explicit CacheService(Board& board) {
        board.firmware.serve_interrupt(0x15, [this](Call& call) { return serve(call); });
    }

    // The value of AX that it answers to: DA02h, DA12h, or 0 for a BIOS without the service.
    uint16_t function = 0xDA02;
    bool enabled = true;
    std::function<void()> on_switch;

    void record_state(MachineState& state) const override { state["cache"] = enabled; }

private:
    bool serve(Call& call) {
        constexpr uint8_t query = 2;
        if (function == 0 || call.ax != function || call.cl > query) return false;
        if (call.cl != query) enabled = call.cl;
        if (call.cl != query && on_switch) on_switch();
        call.ah = call.cl == query && enabled;
        call.set_carry(false);
        return true;
    }
};

}  // namespace sim

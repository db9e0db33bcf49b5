// The board BIOS's cache control on interrupt 15h. It switches the caches of the processor that calls it.
#pragma once

#include <set>

#include "sim/machine/board.h"

namespace sim {

class CacheService : public Device {
public:
    explicit CacheService(Board& board) : board_(board) {
        board.firmware.serve_interrupt(0x15, [this](Call& call) { return serve(call); });
    }

    // The value of AX that it answers to: DA02h, DA12h, or 0 for a BIOS without the service.
    uint16_t function = 0xDA02;
    bool enabled = true;  // on the first processor
    std::function<void()> on_switch;

    bool enabled_on(int processor) const {
        return processor == 0 ? enabled : !others_off_.contains(processor);
    }

    void record_state(MachineState& state) const override {
        state["cache"] = enabled;
        state["caches off on other processors"] = others_off_.size();
    }

private:
    bool serve(Call& call) {
        constexpr uint8_t query = 2;
        if (function == 0 || call.ax != function || call.cl > query) return false;
        const int caller = board_.running_index();
        if (call.cl != query) set_enabled(caller, call.cl);
        if (call.cl != query && on_switch) on_switch();
        call.ah = call.cl == query && enabled_on(caller);
        call.set_carry(false);
        return true;
    }

    void set_enabled(int processor, bool on) {
        if (processor == 0) {
            enabled = on;
        } else if (on) {
            others_off_.erase(processor);
        } else {
            others_off_.insert(processor);
        }
    }

    Board& board_;
    std::set<int> others_off_;
};

}  // namespace sim

// The base board's own way to interrupt a second processor, and its interrupt serializer's presence bit.
#pragma once

#include "sim/devices/apic_bus.h"

namespace sim {

// Sends the vector last written at FC68h to the other processor when bit 6 of FC6Ah rises, so the
// vector has to be written first. The control register starts out masked.
class WakeUpRegisters : public Device {
public:
    explicit WakeUpRegisters(Board& board) : board_(board), bus_(board.get<ApicBus>()) {
        // Bit 0 is kept out of the stored value, so that reads show only the fitted serializer
        // there.
        board.ports.map(
            0x0C6A, 1, [this](uint16_t) { return board_control_ | serializer_fitted; },
            [this](uint16_t, uint8_t value) { board_control_ = value & ~1; });
        board.ports.map(0xFC68, 1, nullptr, [this](uint16_t, uint8_t value) { vector_ = value; });
        board.ports.map(
            0xFC6A, 1, [this](uint16_t) { return control_; },
            [this](uint16_t, uint8_t value) { write_control(value); });
    }

    bool serializer_fitted = true;
    bool line_open = false;

    void record_state(MachineState& state) const override { state["board control"] = board_control_; }

private:
    static constexpr uint8_t wake_up_off = 0x08;
    static constexpr uint8_t interrupt = 0x40, masked = 0x80;

    // The line joins the first two sockets.
    void write_control(uint8_t value) {
        const bool rising = value & ~control_ & interrupt;
        control_ = value;
        // The mask is tested in the new value, yet a masked rise still counts: after 00h, C0h
        // sends nothing, and 40h after that is no rise either.
        if (!rising || control_ & masked || board_control_ & wake_up_off || line_open) return;
        bus_.interrupt_directly(board_.running_index() == 0 ? 1 : 0, vector_);
    }

    Board& board_;
    ApicBus& bus_;
    uint8_t board_control_ = 0;
    uint8_t control_ = masked;
    uint8_t vector_ = 0;
};

}  // namespace sim

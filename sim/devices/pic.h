// The two cascaded 8259 interrupt controllers, edge-triggered and already programmed by the BIOS.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class Pic : public Device, public InterruptSource {
public:
    explicit Pic(Board& board);

    uint16_t mask = 0xFFF8;  // bit n is IRQ n

    // A rising edge makes a request; one that falls again before it is served withdraws it.
    void set_line(int irq, bool high);
    void pulse(int irq);

    // Sees every rising edge, masked or not.
    std::function<void(int irq)> on_request;

    bool interrupt_pending() override { return best_request() >= 0; }
    uint8_t acknowledge_interrupt() override;
    void record_state(MachineState& state) const override;

private:
    int best_request() const;
    void write_command(int chip, uint8_t value);

    Board& board_;
    uint16_t lines_ = 0;
    uint16_t requests_ = 0;
    uint16_t in_service_ = 0;
    bool reads_in_service_[2] = {};
};

}  // namespace sim

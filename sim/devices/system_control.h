// Port 61h with the refresh toggle and the parity latch, the NMI line, and the POST code port.
#pragma once

#include "sim/devices/cmos.h"
#include "sim/devices/pit.h"

namespace sim {

class SystemControl : public Device {
public:
    explicit SystemControl(Board& board);

    bool refresh_dead = false;
    std::vector<uint8_t> post_codes;

    // An edge on the NMI line. While port 70h masks it, it waits.
    void raise_nmi();

    // Each latches unless its check is switched off, and holds the NMI line until the latch is reset.
    void signal_parity_error();
    void signal_channel_check();

    void record_state(MachineState& state) const override;

private:
    uint8_t read() const;
    void write(uint8_t value);
    void latch(uint8_t status_bit, uint8_t off_bit);
    void deliver_nmi();

    Board& board_;
    Pit& pit_;
    Cmos& cmos_;
    uint8_t control_ = 0;
    uint8_t latches_ = 0;
    uint8_t undelivered_latches_ = 0;
    bool nmi_waiting_ = false;
};

}  // namespace sim

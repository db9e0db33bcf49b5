// The parallel port's active loopback device. A sequence on the data lines wakes it for commands; once a
// command has selected it, its registers can be reached in the mode that the command named.
#pragma once

#include "sim/devices/parallel_port.h"

namespace sim {

class ActivePlug : public ParallelPlug {
public:
    bool acknowledges_address = true;
    bool accepts_modes = true;

    bool selected() const { return mode_.has_value(); }

    Pins respond(Pins from_port) override;
    void epp_write(bool address, uint8_t value) override;
    uint8_t epp_read() override;

private:
    void follow_wake_up();
    void execute(uint8_t command);
    void transfer(uint8_t control_before);
    uint8_t addressed_register() const;
    Pins driven() const;

    uint8_t data_ = 0;
    uint8_t control_ = 0x04;
    size_t wake_up_step_ = 0;
    bool has_address_ = false;
    bool pulsing_ack_ = false;
    std::optional<uint8_t> mode_;  // the command that selected it
    uint8_t cycle_ = 0;            // a register's index, and in the upper bits the kind of transfer
    std::array<uint8_t, 32> registers_{};
    Pins reply_ = all_pins_high;
};

}  // namespace sim

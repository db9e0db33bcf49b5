// A controller that speaks the later revision of the frames: the framing, and the commands that all know.
#pragma once

#include <set>

#include "sim/devices/i2c_bus.h"

namespace sim {

class OemController : public Device {
public:
    uint8_t device_id;
    uint8_t revision = 0x03;
    uint16_t firmware = 0x0207;
    bool long_replies = false;

    // Only a cold reset ends it.
    bool manufacturing_mode = false;
    // The cold resets carried out.
    int cold_resets = 0;

    // The command word of every well-formed request, and a look at each before it is carried out.
    std::vector<uint16_t> commands;
    std::function<void(uint16_t command)> on_command;

    // Faults. These commands are acknowledged and not carried out, or answered without their last data byte.
    std::set<uint16_t> ignored_commands;
    std::set<uint16_t> short_replies;

    // Puts the controller on the bus at another address, takes it off for good, or for a while.
    void move_to(uint8_t address);
    void unplug() { leave_bus_for(never); }
    void leave_bus_for(Time time);
    bool plugged() const { return plugged_; }

    void record_state(MachineState& state) const override;

protected:
    using Reply = std::optional<I2cBytes>;

    // `name` begins its entries in the MachineState.
    OemController(Board& board, std::string name, uint8_t address, uint8_t id);

    // Gives the reply's data, or nothing for a command that has no reply or is not known.
    virtual Reply execute(uint16_t command, const I2cBytes& data) = 0;
    virtual void cold_reset() = 0;
    virtual uint16_t running_firmware() const { return firmware; }

    Board& board_;
    std::string name_;

private:
    void receive(const I2cBytes& frame);
    Reply execute_common(uint16_t command, const I2cBytes& data);
    void answer(uint8_t requester, uint16_t command, I2cBytes data);

    I2cBus& bus_;
    uint8_t address_;
    bool plugged_ = true;
    Clock::EventId back_on_bus_;
};

}  // namespace sim

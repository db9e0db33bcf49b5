// A management controller that takes IPMB requests: the framing, and the commands that all of them know.
#pragma once

#include <set>

#include "sim/devices/i2c_bus.h"

namespace sim {

class IpmbController : public Device {
public:
    struct Request {
        uint8_t net_function;
        uint8_t command;
        I2cBytes data;
    };

    uint8_t device_id;
    uint8_t revision = 0x02;
    uint16_t firmware = 0x0114;
    uint8_t self_test_result = 0x55;
    I2cBytes eeprom = I2cBytes(256);

    // Entered by command 05h; only a cold reset ends it.
    bool test_mode = false;
    int cold_resets = 0;

    // Sees every well-formed request before it is carried out.
    std::function<void(const Request&)> on_request;

    // Faults. A silent controller acknowledges its address and does nothing else.
    bool silent = false;
    bool silent_until_cold_reset = false;
    std::set<uint8_t> ignored_commands;
    std::map<uint16_t, uint8_t> eeprom_bits_stuck_low;

    // So many of the next replies (to `faulty_command`, if that is set) are not sent, are sent with a flipped
    // bit, come without data, or carry an old sequence number; or follow `stale_first` old replies.
    static constexpr int always = INT32_MAX;
    std::optional<uint8_t> faulty_command;
    int lost_replies = 0;
    int corrupted_replies = 0;
    int empty_replies = 0;
    int misnumbered_replies = 0;
    int stale_first = 0;

    // Puts the controller on the bus at another address, or takes it off.
    void move_to(uint8_t address);
    void unplug() { bus_.detach(address_); }

    void record_state(MachineState& state) const override;

protected:
    static constexpr uint8_t application = 0x18;
    using Reply = std::optional<I2cBytes>;

    // `name` begins its entries in the MachineState.
    IpmbController(Board& board, std::string name, uint8_t address, uint8_t id);

    // Gives the reply's data, or nothing for a command that has no reply or is not known. Override it, and
    // leave the common commands to this.
    virtual Reply execute(const Request& request);
    virtual void cold_reset() {}

    Board& board_;
    I2cBus& bus_;
    std::string name_;
    uint8_t address_;
    uint8_t eeprom_write_command_ = 0x1B;  // the read is the next command
    Time reply_time_ = 2 * millisecond;

    // For so long after a reset it hears nothing.
    Time cold_reset_time_ = 500 * millisecond;
    Time warm_reset_time_ = 200 * millisecond;

private:
    void receive(const I2cBytes& frame);
    void answer(I2cBytes request_frame, I2cBytes data);
    void send_reply(const I2cBytes& request_frame, const I2cBytes& data, bool corrupted = false);
    Reply access_eeprom(const Request& request);

    Time awake_at_ = 0;
};

}  // namespace sim

// The baseboard management controller: its SMIC interface, and its place on the I2C bus at address 20h.
#pragma once

#include <deque>

#include "sim/devices/i2c_bus.h"

namespace sim {

class Bmc : public Device {
public:
    static constexpr uint8_t address = 0x20;

    // A TORVEK wants a channel in front of a frame to forward, and puts a completion code in every answer.
    enum class Interface { ravlux, torvek };

    explicit Bmc(Board& board, Interface kind = Interface::ravlux);

    Interface interface;

    // While bit 0 or 7 is set, the BMC acts on sensor events itself and the host never sees them.
    uint8_t event_byte = 0xC5;
    int events_acted_on = 0;

    // A controller's event message.
    void post_event(uint8_t source, uint8_t sensor, uint8_t threshold);

    // The replies that wait for the host, without their address byte.
    std::deque<I2cBytes> replies;

    // Gets each further command with its data, and gives the answer. Without it they are refused.
    std::function<I2cBytes(const I2cBytes& request)> other_commands;

    // Faults. An absent BMC leaves its ports floating.
    bool absent = false;
    bool event_byte_stuck = false;
    int refused_frames = 0;        // so many requests to forward a frame are broken off
    int broken_reads = 0;          // so many replies break off after their first bytes
    uint8_t reply_completion = 0;  // a TORVEK gives this code in the place of every reply

    void record_state(MachineState& state) const override { state["BMC event byte"] = event_byte; }

private:
    uint8_t read(uint16_t offset) const;
    void write(uint16_t offset, uint8_t value);
    uint8_t take_step(uint8_t step);
    uint8_t write_step(uint8_t step);
    uint8_t read_step(uint8_t step);
    void execute();
    void answer(const I2cBytes& data, uint8_t completion_code = 0);
    void forward(I2cBytes frame);
    void hand_over(std::deque<I2cBytes>& queue);

    Clock& clock_;
    I2cBus& bus_;
    std::deque<I2cBytes> events_;
    uint8_t message_flags_ = 0;

    uint8_t data_ = 0;
    uint8_t control_ = 0;
    uint8_t status_ = 0;
    bool busy_ = false;

    // The transfer under way, and the stream that it belongs to.
    uint8_t stream_ = 0;
    I2cBytes request_;
    I2cBytes answer_;
    size_t answer_read_ = 0;
    size_t break_off_at_ = SIZE_MAX;
};

}  // namespace sim

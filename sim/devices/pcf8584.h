// The PCF8584 bus controller, as master transmitter and as slave receiver.
#pragma once

#include <deque>

#include "sim/devices/i2c_bus.h"

namespace sim {

class Pcf8584 : public Device {
public:
    static constexpr uint16_t drubo_card_port = 0x310;
    static constexpr uint16_t board_port = 0xCA0;

    Pcf8584(Board& board, uint16_t port);

    int starts = 0;

    // Faults. An absent chip leaves its ports floating. The counts are of the next STARTs.
    bool absent = false;
    bool bus_stuck = false;
    int lost_arbitrations = 0;
    int bus_errors = 0;
    // May change a frame on its way to this chip.
    std::function<void(I2cBytes& frame)> spoil_received;

    void record_state(MachineState& state) const override;

private:
    enum class Role { idle, master, slave };

    uint8_t read_status() const;
    uint8_t read_data();
    void write_control(uint8_t value);
    void write_data(uint8_t value);
    void listen(bool on);
    void start();
    void be_addressed(I2cBytes frame);
    void after_one_byte(uint8_t status, std::function<void()> action = {});

    Clock& clock_;
    I2cBus& bus_;
    uint16_t port_;
    uint8_t control_ = 0;
    uint8_t status_;
    uint8_t data_ = 0;
    uint8_t own_address_ = 0;
    std::optional<uint8_t> listening_at_;
    Role role_ = Role::idle;
    I2cBytes sent_;
    std::deque<uint8_t> arriving_;
    Clock::EventId byte_done_;
};

}  // namespace sim

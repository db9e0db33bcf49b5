// What the LM78, the LM79 and the Brumal ASIC share: eleven inputs that are measured in rounds and compared
// with limits, the status registers, the chassis-intrusion latch and the reset output.
#pragma once

#include <array>
#include <optional>

#include "sim/machine/board.h"

namespace sim {

class HardwareMonitor : public Device {
public:
    static constexpr uint8_t config_register = 0x40, divisor_register = 0x47;
    static constexpr uint16_t intrusion_bit = 0x1000, fifo_bit = 0x2000;

    explicit HardwareMonitor(Board& board);

    // The inputs.
    std::array<uint8_t, 7> voltages = {0x9C, 0x9D, 0xCE, 0xBA, 0xC0, 0xD6, 0xD0};  // 16 mV a count
    int8_t celsius = 35;
    std::array<unsigned, 3> fan_rpm = {7500, 4400, 0};
    uint8_t vid = 0x1A;
    bool cover_open = false;

    // The faults.
    std::map<uint8_t, uint8_t> bits_stuck_high;  // by register
    uint16_t dead_high_comparators = 0;          // by status bit
    uint16_t dead_low_comparators = 0;
    uint16_t false_alarms = 0;   // status bits that every round sets
    bool divisors_dead = false;  // every fan's clock stays divided by 2
    bool reset_output_dead = false;
    Time chassis_clear_time = 20 * millisecond;

    std::array<uint8_t, 0x80> registers{};

    uint8_t read(uint8_t index);
    void write(uint8_t index, uint8_t value);

    // The intrusion input as a test cable drives it.
    void drive_intrusion(bool signalled);

    // Everything but the readings and the status.
    void record_state(MachineState& state) const override;

protected:
    virtual void initialize();

    uint16_t status_ = 0;

private:
    void configure(uint8_t value);
    void schedule_round();
    void measure();
    void compare_temperature();
    void trip(int input, bool too_high, bool too_low);
    uint8_t fan_count(int fan) const;

    Clock& clock_;
    std::optional<Clock::EventId> round_end_;
    bool over_temperature_ = false;
    bool cable_signals_ = false;
    bool intrusion_latch_ = false;
};

// A serial port's modem control register, with its RTS line cabled to a monitor's intrusion input.
class IntrusionCable : public Device {
public:
    IntrusionCable(Board& board, HardwareMonitor& monitor, uint16_t modem_control_port) {
        board.ports.map(modem_control_port, 1, nullptr,
                        [&monitor](uint16_t, uint8_t value) { monitor.drive_intrusion(!(value & 0x02)); });
    }
};

}  // namespace sim

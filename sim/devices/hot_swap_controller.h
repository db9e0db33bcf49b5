// A five-slot SCSI backplane whose controller takes IPMB requests, with its fan and temperature sensors.
#pragma once

#include "sim/devices/drive_cage.h"
#include "sim/devices/ipmb_controller.h"

namespace sim {

class HotSwapController : public IpmbController, public DriveCage {
public:
    enum Threshold { upper_fatal, upper_warning, lower_fatal, lower_warning };

    struct Sensor {
        uint8_t reading;
        std::array<uint8_t, 4> thresholds;
        uint8_t event_enable = 0x0F;
        uint8_t events = 0;  // latched until they are read or re-armed
        bool comparator_dead = false;
    };

    static constexpr uint8_t temperature = 0x01, first_fan = 0x08, second_fan = 0x09;

    explicit HotSwapController(Board& board);

    std::map<uint8_t, Sensor> sensors = {
        {temperature, {0x1C, {0x3C, 0x32, 0x02, 0x05}}},
        {first_fan, {0x96, {0xFF, 0xFF, 0x50, 0x70}}},
        {second_fan, {0x92, {0xFF, 0xFF, 0x50, 0x70}}},
    };

    // Faults: a slot, from 1, whose presence sensor says the opposite; a controller that only a cold reset
    // takes out of firmware-transfer mode.
    int lying_slot_sensor = 0;
    bool clings_to_firmware_mode = false;

    void record_state(MachineState& state) const override;

private:
    Reply execute(const Request& request) override;
    Reply execute_for_sensor(uint8_t command, const I2cBytes& data);
    void compare(uint8_t number, int threshold);
    void cold_reset() override { reset(); }
};

}  // namespace sim

// The power share controller: three bays for supplies, and the sensors of their outputs.
#pragma once

#include "sim/devices/ipmb_controller.h"

namespace sim {

// Answers requests that arrive over the IPMB from its public tables of supplies and sensors, so a
// change to a table shows in the next reply. A command it does not know goes on to IpmbController.
// Requests can change a sensor's event byte, and record_state() therefore reports those bytes.
class Psc : public IpmbController {
public:
    // The values are a bay's two bits in the supply status.
    enum Supply : uint8_t { empty = 0, good = 1, failed = 3 };

    struct Sensor {
        uint8_t reading;
        uint8_t event_byte = 0x81;
    };

    explicit Psc(Board& board) : IpmbController(board, "PSC", 0xC8, 0x0A) {}

    std::array<Supply, 3> supplies = {good, good, empty};
    std::map<uint8_t, Sensor> sensors = {{0x01, {120}}, {0x02, {100}}, {0x03, {25}},
                                         {0x04, {90}},  {0x05, {3}},   {0x0C, {0}}};
    uint16_t rom_checksum = 0x4C9E;

    // A fault.
    uint8_t event_bits_stuck_high = 0;

    void record_state(MachineState& state) const override {
        IpmbController::record_state(state);
        for (const auto& [number, sensor] : sensors)
            state[format("PSC event byte %d", number)] = sensor.event_byte;
    }

private:
    enum Command : uint8_t {
        read_supply_status = 0x1A,
        read_rom_checksum = 0x23,
        write_event_byte = 0x28,
        read_event_byte = 0x29,
        read_sensor = 0x2D,
    };

    Reply execute(const Request& request) override {
        // The first data byte is the sensor's number. A number that is not in the map makes
        // sensors.at() throw, so a request never adds a sensor.
        const auto sensor = [&]() -> Sensor& { return sensors.at(request.data.at(0)); };
        switch (request.command) {
            case read_supply_status:
                // Bay 0 has the lowest two bits: good, good and empty give 1 | 1 << 2 | 0 = 05h.
                return I2cBytes{uint8_t(supplies[0] | supplies[1] << 2 | supplies[2] << 4)};
            case read_rom_checksum: return I2cBytes{uint8_t(rom_checksum), uint8_t(rom_checksum >> 8)};
            case write_event_byte:
                // The stuck bits enter when the byte is written, so a byte stored earlier keeps
                // its value. With 80h stuck, writing 01h stores 81h.
                sensor().event_byte = request.data.at(1) | event_bits_stuck_high;
                return {};
            case read_event_byte: return I2cBytes{sensor().event_byte};
            case read_sensor: return I2cBytes{sensor().reading};
            default: return IpmbController::execute(request);
        }
    }
};

}  // namespace sim

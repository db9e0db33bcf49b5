// The processor board controller: DIMM sockets, sensors with thresholds, and their events.
#pragma once

#include "sim/devices/bmc.h"
#include "sim/devices/ipmb_controller.h"

namespace sim {

// Answers IPMB requests about the board's sensors. execute serves each command from the tables of
// readings and thresholds and from two status bytes, and passes unknown commands to the base
// class. Readings are compared with limits only when a threshold is written, so changing a reading
// posts nothing by itself. A crossed threshold leads to a delayed event at the Bmc, provided that
// events are enabled.
class Pbc : public IpmbController {
public:
    // The eight sockets take sensors 0Dh to 14h, where a reading of 1 means filled.
    static constexpr uint8_t first_dimm_sensor = 0x0D;
    // The values index the arrays in thresholds, and set_threshold relies on both upper limits
    // coming before the lower ones.
    enum Threshold : uint8_t { upper_fatal, upper_warning, lower_fatal, lower_warning };

    explicit Pbc(Board& board) : IpmbController(board, "PBC", 0x24, 6) {}

    // Three voltages, two temperatures, two alarms and eight DIMM sockets, of which four are filled.
    std::map<uint8_t, uint8_t> readings = {
        {0x01, 0x80}, {0x02, 0x96}, {0x03, 0x64}, {0x04, 40}, {0x05, 50}, {0x0A, 0}, {0x0B, 0}, {0x0D, 1},
        {0x0E, 1},    {0x0F, 1},    {0x10, 1},    {0x11, 0},  {0x12, 0},  {0x13, 0}, {0x14, 0},
    };
    std::map<uint8_t, std::array<uint8_t, 4>> thresholds = {
        {0x01, {0x90, 0x88, 0x70, 0x78}}, {0x02, {0xA8, 0xA0, 0x84, 0x8C}}, {0x03, {0x70, 0x6A, 0x58, 0x5E}},
        {0x04, {85, 70, 2, 5}},           {0x05, {85, 70, 2, 5}},
    };
    uint8_t cpu_status = 0x40;
    uint8_t event_byte = 0x03;  // bit 0 lets it send events

    // Faults.
    uint8_t cpu_status_stuck_low = 0;
    // A dead comparator suppresses the event only; the new threshold is still stored and reads
    // back.
    std::set<Threshold> dead_comparators;

    void record_state(MachineState& state) const override {
        IpmbController::record_state(state);
        state["PBC CPU status"] = cpu_status;
        state["PBC event byte"] = event_byte;
        for (const auto& [sensor, values] : thresholds) {
            for (int type = 0; type < 4; ++type)
                state[format("PBC threshold %d/%d", sensor, type)] = values[type];
        }
    }

private:
    enum Command : uint8_t {
        read_cpu_status = 0x24,
        write_cpu_status,
        write_threshold,
        read_threshold,
        write_event_byte,
        read_event_byte,
        read_sensor = 0x2D,
    };

    // Reaching the limit counts as crossing it. Sensor 04h reads 40, so an upper warning of 40 or
    // 35 is crossed and one of 45 is not. A sensor without thresholds, or a type above 3, makes
    // at() throw before anything changes.
    void set_threshold(uint8_t sensor, Threshold type, uint8_t value) {
        thresholds.at(sensor).at(type) = value;
        const bool crossed = type < lower_fatal ? readings[sensor] >= value : readings[sensor] <= value;
        // The enable bit is tested now, not when the event is due, so clearing it later does not
        // hold back an event already on its way.
        if (!crossed || !(event_byte & 1) || dead_comparators.contains(type)) return;
        // The sensors are scanned in turn, so an event takes a moment.
        board_.clock.after(300 * millisecond,
                           [=, this] { board_.get<Bmc>().post_event(address_, sensor, type); });
    }

    Reply execute(const Request& request) override {
        const I2cBytes& data = request.data;
        switch (request.command) {
            case read_cpu_status: return I2cBytes{cpu_status};
            case write_cpu_status: cpu_status = data.at(0) & ~cpu_status_stuck_low; return {};
            case write_threshold: set_threshold(data.at(0), Threshold{data.at(1)}, data.at(2)); return {};
            case read_threshold: return I2cBytes{thresholds.at(data.at(0)).at(data.at(1))};
            case write_event_byte: event_byte = data.at(0); return {};
            case read_event_byte: return I2cBytes{event_byte};
            // The test comes first because operator[] on the map would add a missing sensor with
            // reading 0; an unknown sensor gets an empty reply.
            case read_sensor: return readings.contains(data.at(0)) ? I2cBytes{readings[data[0]]} : I2cBytes{};
            default: return IpmbController::execute(request);
        }
    }
};

}  // namespace sim

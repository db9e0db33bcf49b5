/*
 * Answers the requests sent to a drive backplane's controller, sorting them into firmware
 * transfer, cage, sensor and base-class commands, with firmware mode silencing the cage and sensor
 * ones. Setting a sensor's threshold schedules a comparison for later. A crossing is latched in
 * the sensor until it is read or re-armed and, if enabled, is posted to the BMC.
 */
#include "sim/devices/hot_swap_controller.h"

#include <utility>

#include "sim/devices/bmc.h"

namespace sim {
namespace {

constexpr uint8_t firmware_function = 0x20;
constexpr uint8_t first_slot_sensor = 3;
// Indexed by Threshold, whose order differs from that of the bits: upper_warning is 1 but has bit
// 04h.
constexpr uint8_t event_bits[] = {0x01, 0x04, 0x02, 0x08};

enum Command : uint8_t {
    get_device_id = 0x01,
    set_leds = 0x21,
    get_counts,
    get_supplies,
    get_scsi_ids,
    get_drive,
    set_threshold,
    get_threshold,
    set_event_enable,
    get_event_enable,
    rearm,
    get_event_status,
    read_sensor = 0x2D,
    write_eeprom = 0x32,
};

}  // namespace

HotSwapController::HotSwapController(Board& board) : IpmbController(board, "HSC", 0xC0, 0x02), DriveCage(5) {
    firmware = 0x0023;
    eeprom.resize(512, 0xE5);
    eeprom_write_command_ = write_eeprom;
}

void HotSwapController::record_state(MachineState& state) const {
    IpmbController::record_state(state);
    record_cage(state, name_);
    for (const auto& [number, sensor] : sensors) {
        state[format("HSC sensor %d event enable", number)] = sensor.event_enable;
        for (int i = 0; i < 4; ++i)
            state[format("HSC sensor %d threshold %d", number, i)] = sensor.thresholds[i];
    }
}

IpmbController::Reply HotSwapController::execute(const Request& request) {
    if (request.net_function == firmware_function) {
        // Taken before the command runs, since that may leave firmware mode; a clinging controller
        // is then put back into it.
        const bool clings = firmware_mode && clings_to_firmware_mode;
        const Reply reply = firmware_command(request.command, request.data);
        firmware_mode |= clings;
        return reply;
    }
    if (firmware_mode && request.command == get_device_id)
        return I2cBytes{device_id, revision, uint8_t(boot_firmware >> 8), uint8_t(boot_firmware)};
    if (request.command < set_leds || request.command > read_sensor) return IpmbController::execute(request);
    if (firmware_mode) return {};
    switch (request.command) {
        case set_leds: fault_leds = request.data.at(0); return {};
        case get_counts: return counts();
        case get_supplies: return supplies;
        case get_scsi_ids: return scsi_ids;
        case get_drive:
            // Drives are numbered from 1, so a request for 3 reads drives[2]. Braces evaluate left
            // to right, so at() has checked for the byte before data[0] reads it.
            return I2cBytes{request.data.at(0), 0, 0, 0, uint8_t(0x02 | drives.at(request.data[0] - 1))};
        default: return execute_for_sensor(request.command, request.data);
    }
}

IpmbController::Reply HotSwapController::execute_for_sensor(uint8_t command, const I2cBytes& data) {
    const uint8_t number = data.at(0);
    const int slot = number - first_slot_sensor;
    // Sensors 3 to 7 are the five slots. The comparison inverts the answer of the lying one:
    // sensor 5 does so when lying_slot_sensor is 3.
    if (command == read_sensor && slot >= 0 && slot < std::ssize(drives))
        return I2cBytes{drives[slot] != (slot + 1 == lying_slot_sensor)};
    // Indexing the map with an unknown number would create a sensor, so this check has to come
    // first.
    if (!sensors.contains(number)) return {};
    Sensor& sensor = sensors[number];
    switch (command) {
        case read_sensor: return I2cBytes{sensor.reading};
        case get_threshold: return I2cBytes{sensor.thresholds.at(data.at(1))};
        case get_event_enable: return I2cBytes{sensor.event_enable};
        case get_event_status: return I2cBytes{std::exchange(sensor.events, 0)};
        case set_event_enable: sensor.event_enable = data.at(1); break;
        case rearm: sensor.events = 0; break;
        case set_threshold:
            sensor.thresholds.at(data.at(1)) = data.at(2);
            // The firmware scans its sensors only a few times a second.
            board_.clock.after(400 * millisecond,
                               [this, number, threshold = data[1]] { compare(number, threshold); });
            break;
    }
    return {};
}

// Uses the reading and limit as they stand when the delay ends. A limit must be passed, not just
// met: with a reading of 1Ch, an upper warning of 1Bh latches 04h and one of 1Ch nothing.
void HotSwapController::compare(uint8_t number, int threshold) {
    Sensor& sensor = sensors[number];
    const uint8_t limit = sensor.thresholds[threshold];
    const bool crossed = threshold < lower_fatal ? sensor.reading > limit : sensor.reading < limit;
    if (!crossed || sensor.comparator_dead) return;
    // The latch is set even when the event is disabled; the enable mask only holds back the
    // message.
    sensor.events |= event_bits[threshold];
    Bmc* bmc = board_.find<Bmc>();
    if (bmc && sensor.event_enable & event_bits[threshold]) bmc->post_event(address_, number, threshold);
}

}  // namespace sim

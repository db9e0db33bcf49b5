/*
 * Takes request frames from the bus, runs their commands and schedules the replies. receive checks
 * and logs a frame, execute_common handles the shared commands and hands the rest to the subclass,
 * and answer frames the result. A controller in reset is detached from the bus, and a clock event
 * attaches it again through move_to.
 */
#include "sim/devices/oem_controller.h"

namespace sim {
namespace {

enum Field { receiver, net_function, header_checksum, command_byte, first_data };
enum Command : uint16_t {
    get_device_id = 0xE601,
    do_cold_reset = 0xE6AA,
    do_warm_reset = 0xE6AB,
    enter_manufacturing_mode = 0xE6AD,
};

// Three zeros and the requester follow the data, unless the sender wants no reply.
constexpr size_t trailer_size = 4;
constexpr uint8_t long_header = 0x01;
constexpr Time reply_time = 2 * millisecond;
constexpr Time reset_time = 150 * millisecond;

}  // namespace

OemController::OemController(Board& board, std::string name, uint8_t address, uint8_t id)
    : device_id(id), board_(board), name_(std::move(name)), bus_(I2cBus::of(board)), address_(address) {
    move_to(address);
}

void OemController::move_to(uint8_t address) {
    unplug();
    address_ = address;
    // Set after unplug, which clears it and also cancels a pending return to the bus.
    plugged_ = true;
    bus_.attach(address, [this](const I2cBytes& frame) { receive(frame); });
}

void OemController::leave_bus_for(Time time) {
    bus_.detach(address_);
    // Otherwise the end of an earlier absence would cut this one short.
    board_.clock.cancel(back_on_bus_);
    // Stays true during a timed absence such as a reset.
    plugged_ = time != never;
    if (plugged_) back_on_bus_ = board_.clock.after(time, [this] { move_to(address_); });
}

void OemController::record_state(MachineState& state) const {
    state[name_ + " manufacturing mode"] = manufacturing_mode;
}

void OemController::receive(const I2cBytes& frame) {
    if (frame.size() <= first_data || i2c_checksum(frame, 0, command_byte) ||
        i2c_checksum(frame, command_byte))
        return;
    const uint16_t command = frame[net_function] << 8 | frame[command_byte];
    I2cBytes data(frame.begin() + first_data, frame.end() - 1);
    std::optional<uint8_t> requester;
    // Four or more bytes are taken to end in the trailer, whose zeros are not checked; with fewer
    // there is no requester and so no reply.
    if (data.size() >= trailer_size) {
        requester = data.back();
        data.resize(data.size() - trailer_size);
    }
    commands.push_back(command);
    if (on_command) on_command(command);
    if (ignored_commands.contains(command)) return;
    const Reply reply = execute_common(command, data);
    if (reply && requester) answer(*requester, command, *reply);
}

OemController::Reply OemController::execute_common(uint16_t command, const I2cBytes& data) {
    switch (command) {
        case get_device_id:
            return I2cBytes{device_id, revision, uint8_t(running_firmware() >> 8),
                            uint8_t(running_firmware())};
        case enter_manufacturing_mode: manufacturing_mode = true; return {};
        case do_cold_reset:
            manufacturing_mode = false;
            ++cold_resets;
            // Runs before the controller leaves the bus, so the reset time below replaces any
            // absence this hook arranges.
            cold_reset();
            [[fallthrough]];
        case do_warm_reset: leave_bus_for(reset_time); return {};
        default: return execute(command, data);
    }
}

void OemController::answer(uint8_t requester, uint16_t command, I2cBytes data) {
    // Needs a reply with at least one data byte.
    if (short_replies.contains(command)) data.pop_back();
    I2cBytes frame = {requester, uint8_t(command >> 8 | (long_replies ? long_header : 0))};
    frame.push_back(i2c_checksum(frame));
    if (long_replies) frame.insert(frame.end(), {0, 0, 0, address_});
    frame.push_back(command);
    frame.insert(frame.end(), data.begin(), data.end());
    // In a long reply this sum starts at the first of the three zeros, which stands where a short
    // one has its command byte.
    frame.push_back(i2c_checksum(frame, command_byte));
    board_.clock.after(reply_time, [this, frame] { bus_.write(frame); });
}

}  // namespace sim

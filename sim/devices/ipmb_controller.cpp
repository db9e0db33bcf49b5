/*
 * Turns IPMB request frames into delayed reply frames and applies the configured faults on the
 * way. receive checks a frame and the reasons to stay quiet, execute carries out the command,
 * answer spends the fault counters, and send_reply builds the frame and writes it to the bus after
 * reply_time_. An empty Reply ends the path without an answer. Both resets work through awake_at_,
 * before which requests are dropped.
 */
#include "sim/devices/ipmb_controller.h"

namespace sim {
namespace {

enum Field { receiver, net_function, header_checksum, sender, sequence, command, first_data };
enum Command : uint8_t { get_device_id = 1, do_cold_reset, do_warm_reset, self_test, enter_test_mode };

constexpr uint8_t lun_bits = 0x03;
constexpr uint8_t reply_function_bit = 0x04;
constexpr uint8_t old_sequence_bit = 0x80;

bool take(int& count) { return count > 0 && count--; }

}  // namespace

IpmbController::IpmbController(Board& board, std::string name, uint8_t address, uint8_t id)
    : device_id(id), board_(board), bus_(I2cBus::of(board)), name_(std::move(name)), address_(address) {
    // The sum is cut to a byte: with id 20h, cell 40 gets 280 + 32 = 312, stored as 38h.
    for (size_t cell = 0; cell < eeprom.size(); ++cell) eeprom[cell] = cell * 7 + id;
    move_to(address);
}

void IpmbController::move_to(uint8_t address) {
    // Must come before address_ changes, since unplug detaches the address held there.
    unplug();
    address_ = address;
    bus_.attach(address, [this](const I2cBytes& frame) { receive(frame); });
}

void IpmbController::record_state(MachineState& state) const {
    state[name_ + " test mode"] = test_mode;
    for (size_t cell = 0; cell < eeprom.size(); ++cell)
        state[name_ + format(" EEPROM %02zXh", cell)] = eeprom[cell];
}

void IpmbController::receive(const I2cBytes& frame) {
    // Seven bytes is the least: six of header and a final checksum.
    if (frame.size() <= first_data || i2c_checksum(frame, 0, sender) || i2c_checksum(frame, sender)) return;
    const Request request = {
        frame[net_function], frame[command], {frame.begin() + first_data, frame.end() - 1}};
    // Called ahead of the tests below, so it also sees requests that are then dropped, and a fault
    // it sets already applies to this one.
    if (on_request) on_request(request);
    if (silent || board_.clock.now() < awake_at_ || ignored_commands.contains(request.command)) return;
    if (silent_until_cold_reset && request.command != do_cold_reset) return;
    if (const Reply reply = execute(request)) answer(frame, *reply);
}

void IpmbController::answer(I2cBytes request_frame, I2cBytes data) {
    // With faulty_command set, replies to other commands leave the fault counters untouched.
    if (faulty_command && faulty_command != request_frame[command]) return send_reply(request_frame, data);
    I2cBytes old_request = request_frame;
    // Sequence byte 04h becomes 84h: number 1 turns into 33, and the LUN bits stay.
    old_request[sequence] ^= old_sequence_bit;
    while (take(stale_first)) send_reply(old_request, I2cBytes(data.size(), 0xEE));
    // Returning here keeps the counters below for a later reply.
    if (take(lost_replies)) return;
    if (take(empty_replies)) data.clear();
    send_reply(take(misnumbered_replies) ? old_request : request_frame, data, take(corrupted_replies));
}

// The two ends change places, and so do their LUNs.
void IpmbController::send_reply(const I2cBytes& request, const I2cBytes& data, bool corrupted) {
    // For function byte 18h and sequence byte 05h, the reply has 1Dh here and 04h as its own
    // sequence byte.
    I2cBytes frame = {request[sender], uint8_t((request[net_function] & ~lun_bits) | reply_function_bit |
                                               (request[sequence] & lun_bits))};
    frame.push_back(i2c_checksum(frame));
    frame.push_back(address_);
    frame.push_back((request[sequence] & ~lun_bits) | (request[net_function] & lun_bits));
    frame.push_back(request[command]);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(i2c_checksum(frame, sender));
    // Flipped after the checksum is computed, so the frame no longer adds up. Without data this
    // index is the checksum itself.
    if (corrupted) frame[first_data] ^= 0x01;
    board_.clock.after(reply_time_, [this, frame] { bus_.write(frame); });
}

IpmbController::Reply IpmbController::execute(const Request& request) {
    // The byte still includes the LUN, so only requests to LUN 0 match.
    if (request.net_function != application) return {};
    switch (request.command) {
        case get_device_id: return I2cBytes{device_id, revision, uint8_t(firmware >> 8), uint8_t(firmware)};
        case self_test: return I2cBytes{self_test_result};
        case enter_test_mode: test_mode = true; return {};
        case do_warm_reset: awake_at_ = board_.clock.now() + warm_reset_time_; return {};
        case do_cold_reset:
            test_mode = silent_until_cold_reset = false;
            ++cold_resets;
            awake_at_ = board_.clock.now() + cold_reset_time_;
            cold_reset();
            return {};
        default: return access_eeprom(request);
    }
}

IpmbController::Reply IpmbController::access_eeprom(const Request& request) {
    if (request.data.size() < 2) return {};
    // Low byte first, then wrapped: data 05h 01h gives 0105h, which is cell 5 of 256.
    const uint16_t cell = (request.data[1] << 8 | request.data[0]) % eeprom.size();
    if (request.command == eeprom_write_command_ + 1) return I2cBytes{eeprom[cell]};
    if (request.command == eeprom_write_command_ && request.data.size() == 3) {
        // A cell without an entry gets mask 0 and takes the whole byte; with 01h stuck, writing
        // 55h stores 54h.
        eeprom[cell] = request.data[2] & ~eeprom_bits_stuck_low[cell];
    }
    return {};
}

}  // namespace sim

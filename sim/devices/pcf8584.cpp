/*
 * Models the chip's data and control ports on a simulated I2C bus. Every byte takes byte_time,
 * during which the status shows only the pin bit; its end clears that bit and leaves the result.
 * As master, the bytes gather in sent_ and go to the bus as one frame at the STOP. As slave, a
 * whole frame arrives at once and is handed out one byte per data read.
 */
#include "sim/devices/pcf8584.h"

namespace sim {
namespace {

constexpr uint8_t pin = 0x80;
constexpr uint8_t serial_output = 0x40, select_clock = 0x20, send_start = 0x04, send_stop = 0x02,
                  acknowledge = 0x01;
constexpr uint8_t stop_seen = 0x20, bus_error = 0x10, not_acknowledged = 0x08, addressed = 0x04;
constexpr uint8_t lost_arbitration = 0x02, bus_free = 0x01;

constexpr Time byte_time = 100 * microsecond;

}  // namespace

Pcf8584::Pcf8584(Board& board, uint16_t port)
    : clock_(board.clock), bus_(I2cBus::of(board)), port_(port), status_(pin) {
    board.ports.map(
        port, 2,
        [this](uint16_t offset) -> uint8_t {
            if (absent) return 0xFF;
            return offset == 0 ? read_data() : read_status();
        },
        [this](uint16_t offset, uint8_t value) {
            if (!absent) offset == 0 ? write_data(value) : write_control(value);
        });
}

void Pcf8584::record_state(MachineState& state) const {
    state[format("PCF8584 at %Xh holds the bus", port_)] = role_ != Role::idle;
}

// The bus_free bit is worked out at each read and not kept in status_, which lets write_control
// compare status_ with 0.
uint8_t Pcf8584::read_status() const { return status_ | (role_ == Role::idle && !bus_stuck ? bus_free : 0); }

// Until this read the chip holds the clock low, and the sender waits.
uint8_t Pcf8584::read_data() {
    if (status_ & stop_seen) status_ = pin;
    // Only a slave whose byte is complete moves on; other reads just repeat data_. For a frame
    // 20h, 01h, 02h the reads give 20h, 01h and 02h, and a byte time after the last one stop_seen
    // appears.
    if (role_ != Role::slave || status_ & pin) return data_;
    if (arriving_.empty()) {
        after_one_byte(stop_seen, [this] { role_ = Role::idle; });
    } else {
        after_one_byte(0, [this] {
            data_ = arriving_.front();
            arriving_.pop_front();
        });
    }
    return data_;
}

void Pcf8584::write_control(uint8_t value) {
    control_ = value;
    const bool online = value & serial_output;
    listen(online && value & acknowledge && own_address_ != 0);
    // With the chip online and the pin bit clear, a write changes only the control bits and the
    // listening, and leaves a transfer alone.
    if (online && !(value & pin)) return;

    // This must be worked out before the status and role are reset below. A frame goes out only if
    // its last byte has finished and was acknowledged; otherwise it is dropped.
    const bool frame_complete = role_ == Role::master && online && value & send_stop && status_ == 0;
    // Without this, the end of an abandoned byte would later overwrite the new status.
    clock_.cancel(byte_done_);
    status_ = pin;
    role_ = Role::idle;
    if (frame_complete) bus_.write(sent_);
    if (online && value & send_start) start();
}

void Pcf8584::write_data(uint8_t value) {
    if (!(control_ & serial_output)) {
        // The 7-bit address is kept in the form it has on the wire, so 10h becomes 20h.
        if (!(control_ & select_clock)) own_address_ = value << 1;
        return;
    }
    // Stored even while idle, because start() sends data_ as the address byte.
    data_ = value;
    if (role_ != Role::master) return;
    if (status_ & pin) throw RunError("the PCF8584 was given a byte while it was still sending one");
    sent_.push_back(value);
    after_one_byte(bus_.acknowledges(sent_[0]) ? 0 : not_acknowledged);
}

void Pcf8584::listen(bool on) {
    if (listening_at_) bus_.detach(*listening_at_);
    listening_at_.reset();
    if (!on) return;
    listening_at_ = own_address_;
    bus_.attach(own_address_, [this](const I2cBytes& frame) { be_addressed(frame); });
}

void Pcf8584::start() {
    ++starts;
    // The role stays idle and no byte end is scheduled, so the program waits in vain for the pin
    // bit to clear.
    if (bus_stuck) return;
    role_ = Role::master;
    sent_ = {data_};
    if (lost_arbitrations > 0) {
        --lost_arbitrations;
        return after_one_byte(lost_arbitration);
    }
    if (bus_errors > 0) {
        --bus_errors;
        return after_one_byte(bus_error);
    }
    after_one_byte(bus_.acknowledges(data_) ? 0 : not_acknowledged);
}

void Pcf8584::be_addressed(I2cBytes frame) {
    // A frame that arrives during another transfer is dropped.
    if (role_ != Role::idle) return;
    if (spoil_received) spoil_received(frame);
    role_ = Role::slave;
    arriving_.assign(frame.begin() + 1, frame.end());
    after_one_byte(addressed, [this, address = frame[0]] { data_ = address; });
}

void Pcf8584::after_one_byte(uint8_t status, std::function<void()> action) {
    status_ = pin;
    byte_done_ = clock_.after(byte_time, [=, this] {
        status_ = status;
        if (action) action();
    });
}

}  // namespace sim

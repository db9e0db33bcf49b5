/*
 * Plays a SMIC as a state machine that the host drives through three ports. The host leaves a data
 * and a control byte, then sets the busy flag; after the exchange time take_step() does the step
 * that the control byte names and leaves a status. Write steps gather request_, the last of them
 * runs execute(), and read steps hand out the answer_ that it left. Frames from the I2C bus and
 * sensor events arrive on their own and wait in queues until the host's commands fetch them.
 */
#include "sim/devices/bmc.h"

namespace sim {
namespace {

constexpr uint16_t first_port = 0xCA9;
enum Port { data_port, control_port, flags_port };
constexpr uint8_t busy = 0x01, reply_waiting = 0x04, event_waiting = 0x08, tx_ready = 0x40, rx_ready = 0x80;

// A status repeats the step. "Ready" in the middle of a transfer breaks it off.
enum Step : uint8_t { ready, write_start, write_next, write_end, read_start, read_next, read_end };
// The low four bits of a control byte are the step and the rest the stream: 41h is write_start on
// sms, and its status is C1h, or C0h if the transfer breaks off.
constexpr uint8_t sms = 0x40, smm = 0x60, status_bit = 0x80, step_bits = 0x0F;
constexpr Time exchange_time = 20 * microsecond;

constexpr uint8_t application_request = 0x18, application_answer = 0x1C;
enum Command : uint8_t {
    get_device_id = 0x01,
    write_event_byte = 0x1C,
    read_event_byte = 0x1D,
    clear_message_flags = 0x30,
    get_message_flags = 0x31,
    read_event = 0x35,
    read_reply = 0x37,
    forward_frame = 0x50,
};

constexpr uint8_t reply_flag = 0x01, event_flag = 0x02;
constexpr uint8_t acts_on_events = 0x81;
constexpr uint8_t address_not_acknowledged = 0x05, invalid_command = 0xC1, no_data = 0xCB;

}  // namespace

Bmc::Bmc(Board& board, Interface kind) : interface(kind), clock_(board.clock), bus_(I2cBus::of(board)) {
    board.ports.map(
        first_port, 3, [this](uint16_t offset) { return read(offset); },
        [this](uint16_t offset, uint8_t value) { write(offset, value); });
    bus_.attach(address, [this](const I2cBytes& frame) {
        replies.emplace_back(frame.begin() + 1, frame.end());
        message_flags_ |= reply_flag;
    });
}

void Bmc::post_event(uint8_t source, uint8_t sensor, uint8_t threshold) {
    if (event_byte & acts_on_events) {
        ++events_acted_on;
        return;
    }
    events_.push_back({0x10, 0xD0, source, 0x00, 0x02, 0x01, 0x02, sensor, threshold, 0x00});
    // This flag stays up after read_event has taken the event, until clear_message_flags; the
    // event bit in the flags port follows the queue instead.
    message_flags_ |= event_flag;
}

uint8_t Bmc::read(uint16_t offset) const {
    if (absent) return 0xFF;
    if (offset != flags_port) return offset == data_port ? data_ : status_;
    return (busy_ ? busy : tx_ready) | (answer_.empty() ? 0 : rx_ready) |
           (replies.empty() ? 0 : reply_waiting) | (events_.empty() ? 0 : event_waiting);
}

void Bmc::write(uint16_t offset, uint8_t value) {
    if (absent) return;
    if (busy_) throw RunError("the SMIC's ports were written while it was busy");
    if (offset == data_port) data_ = value;
    if (offset == control_port) control_ = value;
    if (offset != flags_port || !(value & busy)) return;
    busy_ = true;
    // The step reads control_ and data_ when the time is up. They still hold what the host left,
    // as a write in between throws.
    clock_.after(exchange_time, [this] {
        status_ = status_bit | (control_ & ~step_bits) | take_step(control_ & step_bits);
        busy_ = false;
    });
}

uint8_t Bmc::take_step(uint8_t step) {
    const uint8_t stream = control_ & ~step_bits;
    if (step == write_start) stream_ = stream;
    // A read_end from the host is outside the range, so it yields ready, which clears the answer
    // after its last byte.
    const bool in_transfer = stream == stream_ && step != ready && step < read_end;
    const uint8_t status = !in_transfer        ? uint8_t{ready}
                           : step < read_start ? write_step(step)
                                               : read_step(step);
    if (status == ready) {
        request_.clear();
        answer_.clear();
        data_ = 0;
    }
    return status;
}

uint8_t Bmc::write_step(uint8_t step) {
    // write_start needs an empty request and the other steps a begun one, so at write_end there
    // are at least the two bytes that execute() indexes.
    if ((step == write_start) != request_.empty()) return ready;
    request_.push_back(data_);
    if (request_.size() == 2 && data_ == forward_frame && refused_frames > 0) {
        --refused_frames;
        return ready;
    }
    if (step == write_end) {
        execute();
        request_.clear();
    }
    return step;
}

uint8_t Bmc::read_step(uint8_t step) {
    if ((step == read_start) != (answer_read_ == 0)) return ready;
    if (answer_read_ >= std::min(answer_.size(), break_off_at_)) return ready;
    data_ = answer_[answer_read_++];
    // The last byte turns the status to read_end, whichever step asked for it: an answer of three
    // bytes gives read_start, read_next, read_end.
    return answer_read_ == answer_.size() ? uint8_t{read_end} : step;
}

void Bmc::execute() {
    const I2cBytes data(request_.begin() + 2, request_.end());
    const uint8_t command = request_[1];
    const bool for_the_bus = command == forward_frame || command == read_reply;
    // The two commands that deal with the bus belong to the sms stream and all others to smm; on
    // the wrong stream they are refused.
    if (request_[0] != application_request || stream_ != (for_the_bus ? sms : smm)) {
        return answer({}, invalid_command);
    }
    switch (command) {
        case get_device_id:
            return answer({uint8_t(interface == Interface::ravlux ? 5 : 9), 0x01, 0x01, 0x07});
        case read_event_byte: return answer({event_byte});
        case get_message_flags: return answer({message_flags_});
        case read_event: return hand_over(events_);
        case read_reply: return hand_over(replies);
        case forward_frame: return forward(data);
        case write_event_byte:
            if (!event_byte_stuck) event_byte = data.at(0);
            return answer({});
        case clear_message_flags:
            message_flags_ &= ~data.at(0);
            if (data.at(0) & reply_flag) replies.clear();
            return answer({});
        default:
            if (!other_commands) return answer({}, invalid_command);
            return answer(other_commands({request_.begin() + 1, request_.end()}));
    }
}

// An event byte of C5h goes out as 1C 1D C5 from a ravlux and as 1C 1D 00 C5 from a torvek, so a
// ravlux answer does not show the completion code.
void Bmc::answer(const I2cBytes& data, uint8_t completion_code) {
    answer_ = {application_answer, request_[1]};
    if (interface == Interface::torvek) answer_.push_back(completion_code);
    answer_.insert(answer_.end(), data.begin(), data.end());
    answer_read_ = 0;
    break_off_at_ = SIZE_MAX;
}

void Bmc::forward(I2cBytes frame) {
    if (interface == Interface::torvek) {
        if (frame.at(0) != 0) return answer({}, invalid_command);
        frame.erase(frame.begin());
    }
    const uint8_t bus_status = bus_.write(frame) ? 0 : address_not_acknowledged;
    // A ravlux reports the bus status as a data byte, a torvek as its completion code.
    answer(interface == Interface::ravlux ? I2cBytes{bus_status} : I2cBytes{}, bus_status);
}

void Bmc::hand_over(std::deque<I2cBytes>& queue) {
    if (queue.empty()) return answer({}, no_data);
    const bool is_reply = &queue == &replies;
    const uint8_t code = is_reply && interface == Interface::torvek ? reply_completion : 0;
    answer(code ? I2cBytes{} : queue.front(), code);
    queue.pop_front();
    if (is_reply && broken_reads > 0) {
        --broken_reads;
        // This has to follow answer(), which lifts the limit. Six bytes get through, so an answer
        // of six or fewer still arrives whole.
        break_off_at_ = 6;
    }
}

}  // namespace sim

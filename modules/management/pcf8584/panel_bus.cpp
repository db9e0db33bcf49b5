#include "modules/management/pcf8584/panel_bus.h"

#include <optional>

#include "common/system_ports.h"
#include "runtime/clock.h"
#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t data_port = pcf_on_board.s0;
constexpr uint16_t control_port = pcf_on_board.s0 + 1;
constexpr uint32_t polls_per_byte = 150;  // of three port reads each: 450 us at a microsecond an access
constexpr uint16_t settle_ms = 500;

// The chip needs a few of its own clock cycles between two accesses.
uint16_t recovered(uint16_t port) {
    inb(post_code_port);
    inb(post_code_port);
    return port;
}

uint8_t read_data() { return inb(recovered(data_port)); }
uint8_t read_status() { return inb(recovered(control_port)); }
void write_data(uint8_t value) { outb(recovered(data_port), value); }
void write_control(uint8_t value) { outb(recovered(control_port), value); }

void send_stop() { write_control(pcf_online | pcf_stop | pcf_acknowledge); }
bool byte_transferred() { return !(read_status() & pcf_pin); }
bool bus_free() { return read_status() & pcf_bus_free; }

// From START up to the STOP. Nothing means that another attempt may do better.
std::optional<PanelSend> attempt_send(uint8_t address, std::span<const uint8_t> data,
                                      const Deadline& deadline) {
    if (!poll_until(deadline, bus_free)) return PanelSend::bus_busy;
    write_data(address & ~i2c_read_bit);
    write_control(pcf_online | pcf_start | pcf_acknowledge);
    for (size_t next = 0;; ++next) {
        if (!poll_until(Tries(polls_per_byte), byte_transferred)) return {};
        const uint8_t status = read_status();
        if (status & pcf_bus_error) return PanelSend::bus_error;
        if (status & pcf_lost_arbitration) return PanelSend::lost_arbitration;
        if (status & pcf_no_acknowledge) return {};
        if (next == data.size()) return PanelSend::success;
        write_data(data[next]);
    }
}

PanelReceive wait_until_addressed(const Deadline& deadline) {
    if (!poll_until(deadline, byte_transferred)) return PanelReceive::nothing_arrived;
    return read_status() & pcf_addressed ? PanelReceive::success : PanelReceive::not_addressed;
}

}  // namespace

uint8_t fpbus_init(uint8_t own_address, uint8_t clock) {
    write_control(pcf_offline);
    write_data(own_address >> 1);
    write_control(pcf_offline | pcf_select_clock);
    write_data(clock);
    write_control(pcf_online | pcf_acknowledge);
    wait_ms(settle_ms);
    return read_status() & pcf_not_initialised;
}

PanelSend fpbus_send(uint8_t address, const uint8_t* data, int count, uint16_t milliseconds) {
    if (count < 0) return PanelSend::negative_count;
    const Deadline deadline(milliseconds);
    do {
        const std::optional<PanelSend> outcome = attempt_send(address, {data, data + count}, deadline);
        send_stop();
        if (outcome) return *outcome;
        wait_ms(1);
    } while (!deadline.passed());
    send_stop();
    return PanelSend::deadline_passed;
}

PanelSend fpbus_send_frame(std::span<const uint8_t> frame, uint16_t milliseconds) {
    if (frame.empty()) return PanelSend::empty_frame;
    return fpbus_send(frame[0], frame.data() + 1, frame.size() - 1, milliseconds);
}

PanelReceive fpbus_receive(std::span<uint8_t> buffer, size_t& count, uint16_t milliseconds) {
    const Deadline deadline(milliseconds);
    count = 0;
    if (const PanelReceive code = wait_until_addressed(deadline); code != PanelReceive::success) {
        send_stop();
        return code;
    }
    buffer[count++] = read_data();
    if (buffer[0] & i2c_read_bit) return PanelReceive::read_request;

    PanelReceive outcome = PanelReceive::success;
    while (poll_until(deadline, byte_transferred)) {
        const bool stopped = read_status() & pcf_stop_seen;
        const uint8_t byte = read_data();
        if (stopped) return outcome;
        if (count < buffer.size()) {
            buffer[count++] = byte;
            continue;
        }
        // A sender that never stops always has a byte ready, so the poll alone would not end this.
        outcome = PanelReceive::too_long;
        if (deadline.passed()) break;
    }
    return PanelReceive::cut_short;
}

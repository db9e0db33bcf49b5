#include "modules/management/pcf8584/message_driver.h"

#include "common/module.h"
#include "common/system_ports.h"
#include "modules/management/pcf8584/timer_tick.h"
#include "runtime/clock.h"
#include "runtime/poll.h"
#include "runtime/ports.h"
#include "runtime/program.h"

namespace {

constexpr uint16_t recovery_port = 0x29;
constexpr uint8_t no_own_address = 0x00;

constexpr int send_attempts = 4;
constexpr uint16_t settle_ms = 30;
constexpr uint16_t send_pause_ms = 60;
constexpr uint16_t free_bus_ms = 60;
constexpr uint16_t send_byte_ms = 5;
constexpr uint16_t receive_byte_ms = 6;
constexpr uint16_t slow_reply_ms = 500;

constexpr uint8_t receive_faults =
    pcf_not_initialised | pcf_bus_error | pcf_no_acknowledge | pcf_addressed | pcf_lost_arbitration;

// The controller of the transaction under way, or null.
const PcfLocation* pcf_bus;
uint8_t status;

// The chip needs a few of its own clock cycles between two accesses.
void recover() {
    inb(recovery_port);
    inb(recovery_port);
}

uint8_t read_port(uint16_t port) {
    const uint8_t value = inb(port);
    recover();
    return value;
}

void write_port(uint16_t port, uint8_t value) {
    outb(port, value);
    recover();
}

uint8_t read_data() { return read_port(pcf_bus->s0); }
uint8_t read_status() { return status = read_port(pcf_bus->s0 + 1); }
void write_data(uint8_t value) { write_port(pcf_bus->s0, value); }
void write_control(uint8_t value) { write_port(pcf_bus->s0 + 1, value); }

void trace_init(const PcfLocation& location, uint8_t own_address) {
    trace("BASE Addr %Xh %Xh  I2CAddr %Xh  SCL %Xh\n", location.s0, location.s0 + 1, own_address,
          location.clock);
}

void pcf_init(uint8_t own_address) {
    write_control(0);
    write_data(0);
    write_control(pcf_offline);
    write_data(own_address >> 1);
    write_control(pcf_select_clock);
    write_data(pcf_bus->clock);
    write_control(pcf_online);
    read_status();
    read_data();
    read_status();
    delay_refresh(settle_ms);
}

// A controller that is addressed and not read holds the clock line low, so no exit may leave it listening.
void pcf_close() {
    if (!pcf_bus) return;
    pcf_init(no_own_address);
    pcf_bus = nullptr;
}

void pcf_open(const PcfLocation& location) {
    at_exit(pcf_close);
    pcf_bus = &location;
    pcf_init(PC_OWN_ADDR);
}

void pcf_reset() {
    write_control(pcf_offline);
    delay_refresh_short(2);
    write_control(pcf_online);
}

PcfCode wait_for_transfer() {
    const bool in_time = poll_until(Countdown(send_byte_ms), [] { return read_status() != pcf_pin; });
    if (status == 0) return PcfCode::success;
    if (status & pcf_lost_arbitration) return PcfCode::lost_arbitration;
    if (status & pcf_bus_error) return PcfCode::bus_error;
    if (status & pcf_no_acknowledge) return PcfCode::no_acknowledge;
    return in_time ? PcfCode::unexpected_status : PcfCode::timeout;
}

// A second look, as another master may be just starting.
bool bus_stays_free() {
    if (!(read_status() & pcf_bus_free)) return false;
    for (int i = 0; i < 5; ++i) inb(post_code_port);
    return read_status() == (pcf_pin | pcf_bus_free);
}

PcfCode send_address(uint8_t address) {
    if (!poll_until(Countdown(free_bus_ms), bus_stays_free)) {
        if (!(status & pcf_pin)) pcf_reset();
        return PcfCode::timeout;
    }
    disable_interrupts();
    write_data(address);
    write_control(pcf_online | pcf_start);
    enable_interrupts();
    return wait_for_transfer();
}

PcfCode send_frame(std::span<const uint8_t> frame) {
    PcfCode code = send_address(frame[0]);
    for (size_t i = 1; i < frame.size() && code == PcfCode::success; ++i) {
        write_data(frame[i]);
        code = wait_for_transfer();
    }
    return code;
}

PcfCode pcf_master_write(std::span<const uint8_t> frame) {
    for (int attempt = 1;; ++attempt) {
        const PcfCode code = send_frame(frame);
        if (code == PcfCode::success) {
            write_control(pcf_online | pcf_stop | pcf_acknowledge);
            return code;
        }
        // After a lost arbitration the bus is another master's, and not ours to stop.
        if (status & pcf_lost_arbitration) {
            pcf_reset();
        } else {
            write_control(pcf_online | pcf_stop);
        }
        if (attempt == send_attempts) {
            pcf_reset();
            return code;
        }
        delay_refresh(send_pause_ms);
    }
}

PcfCode receive_address(I2cReply& reply) {
    const Countdown countdown(pcf_settings.rx_timeout);
    if (verbose && pcf_settings.trace_wait)
        kolmu_print(MSG_PROMPT, "Wait for Response %d\n", pcf_settings.rx_timeout);
    if (!poll_until(countdown, [] { return !(read_status() & pcf_pin); })) return PcfCode::timeout;
    if (status != pcf_addressed) return PcfCode::not_addressed;
    reply.bytes[reply.count++] = read_data();
    return reply.bytes[0] == PC_OWN_ADDR ? PcfCode::success : PcfCode::not_addressed;
}

PcfCode receive_until_stop(I2cReply& reply) {
    while (reply.count < sizeof reply.bytes) {
        poll_until(Countdown(receive_byte_ms), [] { return (read_status() & ~pcf_stop_seen) != pcf_pin; });
        if (status & receive_faults) return PcfCode::bus_error;
        if (status & pcf_pin) return PcfCode::timeout;
        const uint8_t byte = read_data();
        if (status & pcf_stop_seen) return PcfCode::success;
        reply.bytes[reply.count++] = byte;
    }
    // Unacknowledged bytes make the sender give up.
    write_control(pcf_offline);
    delay_refresh(1);
    return PcfCode::no_stop;
}

PcfCode pcf_receive(I2cReply& reply) {
    PcfCode code = receive_address(reply);
    if (code == PcfCode::success) code = receive_until_stop(reply);
    write_control(pcf_online);
    return code;
}

I2cResult pcf_write_read(std::span<const uint8_t> frame, I2cReply& reply) {
    PcfCode code = pcf_master_write(frame);
    if (frame[1] == pcf_settings.slow_function) {
        wait_ms(slow_reply_ms);
        pcf_settings.rx_timeout = slow_reply_ms;
    }
    if (code != PcfCode::success) return {I2cResult::send, code};
    code = pcf_receive(reply);
    if (code != PcfCode::success) return {I2cResult::receive, code};
    return {};
}

}  // namespace

const char* pcf_code_text(PcfCode code) {
    switch (code) {
        case PcfCode::success: return "Successful";
        case PcfCode::timeout: return "Bus Timeout";
        case PcfCode::no_acknowledge: return "NACK";
        case PcfCode::bus_error: return "Invalid START/STOP";
        case PcfCode::lost_arbitration: return "Lost Arbitration";
        case PcfCode::not_addressed: return "Addr Slave bit not set";
        default: return "Unknown";
    }
}

I2cResult i2c_transact(const PcfLocation& location, std::span<const uint8_t> frame, I2cReply& reply) {
    reply.count = 0;
    trace("Initialized for %s 8584.\n", location.name);
    trace_init(location, PC_OWN_ADDR);
    pcf_open(location);
    const I2cResult result = pcf_write_read(frame, reply);
    trace_init(location, no_own_address);
    pcf_close();
    return result;
}

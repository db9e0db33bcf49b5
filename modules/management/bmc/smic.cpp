#include "modules/management/bmc/smic.h"

#include <algorithm>
#include <optional>

#include "common/module.h"
#include "common/parameters.h"
#include "runtime/clock.h"
#include "runtime/poll.h"
#include "runtime/ports.h"

bool trace_on;
bool torvek_mode;
uint8_t bmc_completion_code;

namespace {

constexpr uint16_t smic_data_port = 0xCA9;
constexpr uint16_t smic_control_port = 0xCAA;
constexpr uint16_t smic_flags_port = 0xCAB;

enum Flag : uint8_t {
    RAVLUX_BUSY = 0x01,
    SMS_I2C_READY = 0x04,
    SMM_I2C_READY = 0x08,
    SMI = 0x10,
    CBUF_READY = 0x20,
    TX_DATA_READY = 0x40,
    RX_DATA_READY = 0x80,
};

// Added to the stream, a step is a control code; with status_bit as well, the status that confirms it.
enum Step : uint8_t { GET_STATUS, WR_START, WR_NEXT, WR_END, RD_START, RD_NEXT, RD_END };
constexpr uint8_t status_bit = 0x80;
constexpr uint8_t stream_bits = 0xF0;

constexpr uint8_t bmc_application_request = 0x18;
constexpr uint8_t bmc_read_event_buffer = 0x35;
constexpr uint8_t bmc_read_reply = 0x37;

constexpr uint8_t message_flag_reply_waiting = 0x01;
constexpr size_t longest_frame = 14;
constexpr size_t cut_message_length = 16;
constexpr uint16_t receive_timeout_ms = 250;
constexpr uint16_t timeout_pause_ms = 5000;
constexpr uint16_t no_reply_pause_ms = 1000;

struct Exchange {
    SmicStream stream;
    uint8_t status;
    uint8_t data;

    bool confirms(Step step) const { return status == (status_bit | static_cast<uint8_t>(stream) | step); }
    // In the middle of a transfer, "ready" means that the BMC gave it up.
    bool broken_off() const { return confirms(GET_STATUS); }
    bool ready() const { return confirms(GET_STATUS) && data == 0; }
};

template <typename... Arguments>
void trace_step(MessageLevel level, const char* format, Arguments... arguments) {
    if (trace_on) kolmu_print(level, format, arguments...);
}

void smic_dump_flags() {
    static constexpr struct {
        Flag bit;
        const char* name;
    } names[] = {
        {RAVLUX_BUSY, "RAVLUX_BUSY"},     {RX_DATA_READY, "RX_DATA_READY"},
        {TX_DATA_READY, "TX_DATA_READY"}, {SMI, "SMI"},
        {SMM_I2C_READY, "SMM_I2C_READY"}, {SMS_I2C_READY, "SMS_I2C_READY"},
    };
    if (!trace_on) return;
    const uint8_t flags = inb(smic_flags_port);
    kolmu_print(MSG_DETAIL, "Ravlux flags = %02x \n", flags);
    for (const auto& [bit, name] : names) {
        if (flags & bit) kolmu_print(MSG_DETAIL, "%s set\n", name);
    }
}

bool wait_for_flags(uint8_t mask, uint8_t wanted, uint16_t limit_ms = smic_rules.timeout_ms) {
    return poll_until(Deadline(limit_ms), [=] { return (inb(smic_flags_port) & mask) == wanted; });
}

// The pause leaves the text on the screen and gives the BMC time to recover. Always false.
bool timed_out(const char* text, uint16_t pause_ms = timeout_pause_ms) {
    kolmu_print(MSG_DETAIL, text);
    smic_rules.pause(pause_ms);
    return false;
}

void smic_wait_not_busy() {
    trace_step(MSG_PROGRESS, "Waiting for busy bit to clear.\n");
    if (!wait_for_flags(RAVLUX_BUSY, 0)) timed_out("Busy bit timeout.\n");
}

void smic_wait_tx_ready() {
    trace_step(MSG_PROGRESS, "Waiting for Transmit Ready.\n");
    const bool ready = wait_for_flags(TX_DATA_READY | RAVLUX_BUSY, TX_DATA_READY);
    trace_step(MSG_PROGRESS, "Waiting for Cbuf ready\n");
    if (!ready) timed_out("TXDataReady Timeout\n");
}

bool smic_wait_rx_ready() {
    trace_step(MSG_DETAIL, "Waiting for DATA READY.\n");
    return wait_for_flags(RX_DATA_READY, RX_DATA_READY, receive_timeout_ms) ||
           timed_out("DATA READY timeout.\n");
}

// One exchange. It goes through after a time-out too: the callers judge the status.
Exchange RavluxOut(SmicStream stream, Step step, uint8_t data = 0) {
    const uint8_t control = static_cast<uint8_t>(stream) | step;
    trace_step(MSG_PROGRESS, "\nEntering RavluxOut function...\n");
    smic_dump_flags();
    smic_wait_not_busy();
    smic_wait_tx_ready();
    outb(smic_data_port, data);
    outb(smic_control_port, control);
    outb(smic_flags_port, (smic_rules.preserves_flags ? inb(smic_flags_port) : 0) | RAVLUX_BUSY);
    trace_step(MSG_DETAIL, "OUT..Data = %02xh Cntrl = %02xh  \n", data, control);

    smic_wait_not_busy();
    const uint8_t answer = inb(smic_data_port);
    const uint8_t status = inb(smic_control_port);
    trace_step(MSG_DETAIL, "IN...Data = %02xh Cntrl = %02xh \n", answer, status);
    smic_dump_flags();
    trace_step(MSG_PROGRESS, "\n");
    if ((status ^ (control | status_bit)) & stream_bits) {
        kolmu_print(MSG_DETAIL, "\n Different stream response from BMC. ");
        kolmu_print(MSG_DETAIL, "Should be %02x - Is %02x .\n", control | status_bit, status);
    }
    trace_step(MSG_PROGRESS, "Exiting RavluxOut.\n");
    return {stream, status, answer};
}

bool write_sms(Step step, uint8_t byte) { return RavluxOut(SmicStream::sms, step, byte).confirms(step); }

// Nothing when no byte came or the BMC broke the read off.
std::optional<Exchange> read_step(SmicStream stream, Step step) {
    if (!smic_wait_rx_ready()) return {};
    const Exchange exchange = RavluxOut(stream, step);
    if (exchange.broken_off()) return {};
    return exchange;
}

// Takes the answer's header: network function, command and, on a TORVEK, the completion code.
bool smic_read_start(SmicStream stream, bool keep_command_byte = false) {
    if (!read_step(stream, RD_START)) return false;
    if (keep_command_byte) return true;
    if (!read_step(stream, RD_NEXT)) return false;
    if (!torvek_mode) return true;
    const auto code = read_step(stream, RD_NEXT);
    if (code) bmc_completion_code = code->data;
    return code.has_value();
}

// After a failure `message` holds the bytes that did arrive.
bool smic_read_body(SmicStream stream, SmicMessage& message) {
    message.length = 0;
    while (const auto next = read_step(stream, RD_NEXT)) {
        if (message.length == sizeof message.bytes) break;
        const bool last = next->confirms(RD_END);
        message.bytes[message.length++] = last ? inb(smic_data_port) : next->data;
        if (last) return RavluxOut(stream, RD_END).ready();
    }
    return false;
}

bool smic_sms_read_ack() {
    constexpr SmicStream sms = SmicStream::sms;
    return smic_read_start(sms) && read_step(sms, RD_NEXT) && RavluxOut(sms, RD_END).ready();
}

bool request_message(SmicStream stream) {
    const uint8_t command = stream == SmicStream::sms ? bmc_read_reply : bmc_read_event_buffer;
    return smic_stream_ready(stream) && !RavluxOut(stream, WR_START, bmc_application_request).broken_off() &&
           !RavluxOut(stream, WR_END, command).broken_off();
}

uint8_t smic_get_msg_flags() {
    smic_write_command(bmc_get_message_flags);
    SmicMessage answer;
    const uint8_t flags = smic_smm_read_bytes(answer, 1) ? answer.bytes[0] : 0;
    smic_stream_ready(SmicStream::smm);
    return flags;
}

void smic_clear_msg_flags(uint8_t flags) {
    smic_write_command(bmc_clear_message_flags, {&flags, 1});
    smic_stream_ready(SmicStream::smm);
}

}  // namespace

void read_management_settings() {
    verbose = find_switch("/V");
    trace_on = find_switch("/VV");
    read_module_title(80);
    read_module_name();
}

bool smic_bmc_absent() { return !wait_for_flags(RAVLUX_BUSY, 0); }

bool smic_wait_cbuf_ready() { return wait_for_flags(CBUF_READY | RAVLUX_BUSY, CBUF_READY); }

bool smic_stream_ready(SmicStream stream) { return RavluxOut(stream, GET_STATUS).ready(); }

void smic_write_command(uint8_t command, Bytes data) {
    smic_stream_ready(SmicStream::smm);
    RavluxOut(SmicStream::smm, WR_START, bmc_application_request);
    RavluxOut(SmicStream::smm, data.empty() ? WR_END : WR_NEXT, command);
    for (const uint8_t& byte : data)
        RavluxOut(SmicStream::smm, &byte == &data.back() ? WR_END : WR_NEXT, byte);
}

bool smic_smm_read_bytes(SmicMessage& answer, size_t most) {
    answer.length = 0;
    if (!smic_read_start(SmicStream::smm)) return false;
    std::optional<Exchange> next;
    do {
        next = read_step(SmicStream::smm, RD_NEXT);
        if (next) answer.bytes[answer.length++] = next->data;
    } while (next && !next->confirms(RD_END) && answer.length < std::min(most, sizeof answer.bytes));
    RavluxOut(SmicStream::smm, RD_END);
    return next.has_value();
}

bool smic_smm_read(SmicMessage& answer) {
    if (!smic_read_start(SmicStream::smm)) return false;
    return smic_read_body(SmicStream::smm, answer) || answer.length >= cut_message_length;
}

bool smic_send_i2c(uint8_t address, Bytes frame, uint8_t channel) {
    if (!smic_stream_ready(SmicStream::sms) || !write_sms(WR_START, bmc_application_request) ||
        !write_sms(WR_NEXT, bmc_forward_frame)) {
        return false;
    }
    if (torvek_mode && !write_sms(WR_NEXT, channel)) return false;
    if (!write_sms(WR_NEXT, address)) return false;
    frame = frame.first(std::min(frame.size(), longest_frame));
    for (const uint8_t& byte : frame) {
        if (!write_sms(&byte == &frame.back() ? WR_END : WR_NEXT, byte)) return false;
    }
    return !smic_rules.reads_forward_answer || smic_sms_read_ack();
}

bool smic_sms_ready() { return inb(smic_flags_port) & SMS_I2C_READY; }

bool smic_wait_sms_ready() {
    trace_step(MSG_PROGRESS, "Waiting for SMS bit\n");
    return wait_for_flags(SMS_I2C_READY, SMS_I2C_READY) ||
           timed_out("\nTimed Out Waiting for SMS_MSG_READY\n", no_reply_pause_ms);
}

bool smic_read_message(SmicStream stream, SmicMessage& message) {
    message.length = 0;
    if (!request_message(stream) || !smic_read_start(stream, smic_rules.keeps_command_byte)) return false;
    if (verbose && !smic_rules.keeps_command_byte) {
        kolmu_print(MSG_PROGRESS, "Dumping %s event Message Buffer.\n",
                    stream == SmicStream::sms ? "SMS" : "SMM");
    }
    if (!smic_read_body(stream, message)) {
        if (message.length == 0) kolmu_print(MSG_DETAIL, "No message data.\n");
        if (message.length < cut_message_length) return false;
        kolmu_print(MSG_DETAIL, "Excessive message length. \n");
        message.length = cut_message_length;
    }
    for (const uint8_t byte : message.view()) trace("%02x ", byte);
    if (verbose) kolmu_print(MSG_PROGRESS, "\n");
    return true;
}

void smic_clear_old_flags() { smic_clear_msg_flags(smic_get_msg_flags() & ~message_flag_reply_waiting); }

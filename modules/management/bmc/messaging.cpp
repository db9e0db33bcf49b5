/*
 * Carries a request to a management controller and brings back its reply, either through the BMC
 * or over direct_road when that is set. bmc_send_message builds one frame and makes whole attempts
 * with it; within an attempt through the BMC, sending and receiving have retries of their own. A
 * reply has to match the request's sequence number and pass the parser before its data reaches
 * bmc_reply_data. If the BMC refuses, the reason stays in bmc_completion_code for
 * report_message_failure. The Dialect in the rules selects the differences in order, checks and
 * traces.
 */
#include "modules/management/bmc/messaging.h"

#include <algorithm>

// Shared by all requests and by the answers to bmc_command, so a caller must take its data out
// before the next one. A reply that fails the checks leaves the old contents here.
uint8_t bmc_reply_data[64];
// Null sends everything through the BMC. When set, its own_address also becomes the sender in the
// frames.
const DirectRoad* direct_road;

namespace {

enum class Error { message_failed = 2, bmc_refused = 25 };

constexpr uint16_t retry_pause_ms = 10;

// Far more than the attempts of earlier requests can have left in the BMC.
constexpr int most_stale_replies = 16;

// Six bits; once it has wrapped, 0 and 1 are left out.
constexpr uint8_t highest_sequence = 63;
constexpr uint8_t sequence_after_wrap = 2;
// Starts at 0, so the first request gets 1. After 63 comes 2.
uint8_t msg_sequence;

// One request on its way.
struct Conversation {
    const MessageRules& rules;
    IpmbRequest request;
    IpmbFrame frame;
    // The least number of data bytes a reply must have, or no_reply; both roads deal with no_reply
    // before a reply is parsed.
    int reply_bytes;

    bool speaks(Dialect dialect) const { return rules.dialect == dialect; }
};

void trace_bytes(const char* heading, const char* format, Bytes bytes) {
    trace(heading);
    for (const uint8_t byte : bytes) trace(format, byte);
    trace_progress("\n");
}

const char* completion_code_text(uint8_t code) {
    static constexpr const char* command_texts[] = {
        "Node Busy",
        "Invalid Command",
        "Invalid Command for LUN",
        "Timeout Processing Command",
        "Out of Space",
        "Invalid Reservation",
        "Request Data Truncated",
        "Request Data Invalid Length",
        "Request Data Field Length Exceeded",
        "Parameter Out Of Range",
        "Returned Data Truncated",
        "Requested Data Not Found",
        "Invalid Data Field in Request",
    };
    static constexpr const char* bus_texts[] = {
        "PASS", "Lost Arbitration", "Bus Error", "NAK on Write", "Truncated Read", "NAK'd Slave Address",
    };
    const auto text = [](std::span<const char* const> texts, size_t index) {
        return index < texts.size() ? texts[index] : "RESERVED";
    };
    // With either top bit set, the low four bits pick the text: C3h is "Timeout Processing
    // Command", CDh is past the list and gives "RESERVED". Otherwise the low three bits pick a bus
    // text: 03h is "NAK on Write".
    return code & 0xC0 ? text(command_texts, code & 0x0F) : text(bus_texts, code & 0x07);
}

uint8_t next_sequence() {
    if (++msg_sequence > highest_sequence) msg_sequence = sequence_after_wrap;
    return msg_sequence;
}

BmcResult take_reply(const Conversation& talk, const IpmbReply& reply) {
    const bool hot_swap = talk.speaks(Dialect::hot_swap);
    if (reply.is_stale(talk.request)) {
        kolmu_print(MSG_DETAIL, "bad sequence number\n");
        return BmcResult::parse_failed;
    }
    // Only the hot-swap dialect also accepts the firmware transfer function in a reply.
    const ParseResult parsed = bmc_parse_reply(reply, talk.request, talk.reply_bytes, hot_swap);
    if (parsed != ParseResult::good) {
        if (talk.rules.traces_parse_result) trace("ERROR CODE: %X\n", static_cast<int>(parsed));
        return BmcResult::parse_failed;
    }
    const Bytes data = reply.data();
    std::ranges::copy(data, bmc_reply_data);
    for (size_t i = 0; !hot_swap && i < data.size(); ++i) trace("I2C DATA%d = %X\n", i, data[i]);
    return BmcResult::success;
}

// `received` is the reply as it was read, which may be with one byte in front.
BmcResult judge_reply(const Conversation& talk, const IpmbReply& reply, Bytes received) {
    const BmcResult result = take_reply(talk, reply);
    if (talk.speaks(Dialect::hot_swap)) trace_bytes("Message Response: ", " %X", received);
    return result;
}

bool hand_to_bmc(const Conversation& talk) {
    const MessageRules& rules = talk.rules;
    // Each pause stands for one try at sending and follows its failure, the last one included.
    for (const uint16_t pause_ms : rules.send_pauses_ms) {
        if (talk.speaks(Dialect::hot_swap)) smic_clear_old_flags();
        trace_progress("Sending I2C Message\n");
        // The controller's address is passed separately, so the frame goes without its first byte.
        if (smic_send_i2c(talk.request.address, talk.frame.view().subspan(1))) {
            const bool slow = talk.request.command == rules.slow.command;
            smic_rules.pause(rules.sent_pause_ms + (slow ? rules.slow.pause_ms : 0));
            return true;
        }
        smic_rules.pause(pause_ms);
    }
    if (talk.speaks(Dialect::front_panel)) kolmu_print(MSG_DETAIL, "Failed to Send Message\n");
    return false;
}

BmcResult fetch_message(const Conversation& talk, SmicMessage& message) {
    if (!smic_wait_sms_ready()) return BmcResult::receive_failed;
    if (talk.speaks(Dialect::board) && !smic_sms_ready()) return BmcResult::receive_failed;
    // Cleared so that a code found after the read belongs to this message and not to an earlier
    // one.
    bmc_completion_code = 0;
    const bool read = smic_read_message(SmicStream::sms, message);
    // Asking for the flags brings a completion code of its own.
    const uint8_t code = bmc_completion_code;
    if (talk.rules.clears_flags_after_reply && (read || !talk.speaks(Dialect::hot_swap)))
        smic_clear_old_flags();
    bmc_completion_code = code;
    // The code outranks the read: a nonzero one means refused even if the read failed, and
    // receive_from_bmc then returns at once.
    if (code == 0) return read ? BmcResult::success : BmcResult::receive_failed;
    trace("Completion Code Error %X : %s\n", code, completion_code_text(code));
    return BmcResult::refused;
}

BmcResult receive_from_bmc(const Conversation& talk) {
    // Reads up to 17 messages, so 16 stale ones can be thrown away before the reply. The hot-swap
    // dialect skips none: a stale reply there ends as parse_failed.
    for (int stale = 0; stale <= most_stale_replies; ++stale) {
        SmicMessage message;
        const BmcResult result = fetch_message(talk, message);
        if (result != BmcResult::success) return result;
        // The BMC delivers the reply without the receiver's address, which the header check needs,
        // so its own is filled in.
        const IpmbReply reply = {BMC_REQ_ADDR, message.view().subspan(smic_rules.keeps_command_byte)};
        if (talk.speaks(Dialect::hot_swap) || !reply.is_stale(talk.request)) {
            return judge_reply(talk, reply, message.view());
        }
        if (talk.speaks(Dialect::front_panel)) {
            trace("Invalid Sequence Number EX: %X, RCVD: %X\n", talk.request.sequence, reply.sequence());
            trace_progress("Receiving Msg Retry %d\n", 0);
        }
        smic_rules.pause(retry_pause_ms);
    }
    return BmcResult::receive_failed;
}

BmcResult attempt_through_bmc(const Conversation& talk) {
    if (!hand_to_bmc(talk)) return BmcResult::send_failed;
    if (talk.reply_bytes != no_reply || talk.speaks(Dialect::hot_swap)) {
        trace_progress("\n Message sent, waiting for response.\n");
    }
    if (talk.reply_bytes == no_reply) return BmcResult::success;
    // Only receive_failed is worth another read; a refusal or a bad reply goes back to
    // bmc_send_message, which may send again. receive_tries must be at least 1, since a count that
    // starts below zero never meets the end condition.
    for (int tries_left = talk.rules.receive_tries - 1;; --tries_left) {
        const BmcResult result = receive_from_bmc(talk);
        if (result != BmcResult::receive_failed || tries_left == 0) return result;
        trace_progress("Receiving Msg Retry %d\n", tries_left);
        smic_rules.pause(retry_pause_ms);
    }
}

BmcResult attempt_directly(const Conversation& talk) {
    uint8_t bytes[sizeof bmc_reply_data];
    size_t length = 0;
    const BmcResult result = direct_road->transact(talk.frame.view(), {bytes, sizeof bytes}, length);
    // Without a reply to wait for, only a failed send counts as a failure.
    if (talk.reply_bytes == no_reply && result != BmcResult::send_failed) return BmcResult::success;
    if (result != BmcResult::success) return result;
    // The first byte received is the receiver's address, so there must be at least one before the
    // split below.
    if (length == 0) return BmcResult::parse_failed;
    const Bytes received(bytes, length);
    return judge_reply(talk, {received[0], received.subspan(1)}, received);
}

}  // namespace

BmcResult bmc_send_message(uint8_t address, uint8_t command, Bytes data, int reply_bytes,
                           const MessageRules& rules) {
    const uint8_t requester = direct_road ? direct_road->own_address : BMC_REQ_ADDR;
    // The sequence number is drawn once per request, not per attempt, so a late reply to the first
    // attempt still matches during the second.
    const IpmbRequest request = {address, rules.net_function, requester, next_sequence(), command};
    const Conversation talk = {rules, request, bmc_build_request(request, data), reply_bytes};
    trace_bytes("Message Sent: ", " %02X", talk.frame.view().subspan(talk.speaks(Dialect::hot_swap) ? 0 : 1));

    // The pauses lie between the attempts: two pauses make three attempts. The last attempt
    // returns before it would index a pause.
    const size_t attempts =
        rules.one_attempt_in_self_sense && during_self_sense() ? 1 : rules.attempt_pauses_ms.size() + 1;
    for (size_t made = 0;; ++made) {
        if (!talk.speaks(Dialect::hot_swap)) smic_clear_old_flags();
        trace_progress("\nTotal Retry Count %d\n", made);
        const BmcResult result = direct_road ? attempt_directly(talk) : attempt_through_bmc(talk);
        if (result == BmcResult::success || made + 1 == attempts) return result;
        // Through the BMC, some rules end the request here, because hand_to_bmc has already used
        // up its own tries.
        if (result == BmcResult::send_failed && rules.gives_up_unsent && !direct_road) return result;
        smic_rules.pause(rules.attempt_pauses_ms[made]);
    }
}

// Call it before any further message: for a refusal it reads bmc_completion_code, which the next
// receive overwrites. The other results index `stages`, so those texts must keep the order of the
// BmcResult values.
TestResult report_message_failure(BmcResult result, uint8_t address, uint8_t command) {
    static constexpr const char* stages[] = {"No Error", "Send", "Receive", "Parse"};
    if (result != BmcResult::refused) {
        return report_test_error(Error::message_failed, stages[static_cast<int>(result)], command, address);
    }
    return report_test_error(Error::bmc_refused, "receive response", bmc_forward_frame, bmc_completion_code,
                             completion_code_text(bmc_completion_code));
}

TestResult send_or_report(uint8_t address, uint8_t command, Bytes data, int reply_bytes) {
    const BmcResult result = bmc_send_message(address, command, data, reply_bytes);
    return result == BmcResult::success ? test_passed : report_message_failure(result, address, command);
}

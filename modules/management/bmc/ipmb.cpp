/*
 * Builds the request frames for the management controllers and checks the frames that come back.
 * Both have the same layout behind the leading address: a header with its own checksum, then
 * sender, sequence, command and data under a second checksum. The sequence number ties a reply to
 * its request, so callers can sort out stale replies before they parse.
 */
#include "modules/management/bmc/ipmb.h"

#include <algorithm>

#include "modules/management/controller/checksum.h"

namespace {

constexpr uint8_t requester_lun = 2;
constexpr uint8_t application_reply = 0x1E;
constexpr uint8_t firmware_transfer_reply = 0x26;

// The places in a frame, counted from behind the receiver's address.
enum Field {
    net_function_field,
    header_checksum_field,
    sender_field,
    sequence_field,
    command_field,
    data_field
};
// Five header bytes and the closing checksum make 6. A request with two data bytes is 1 + 6 + 2 =
// 9 bytes long with its address.
constexpr size_t empty_frame_length = data_field + 1;

}  // namespace

uint8_t IpmbReply::sequence() const { return bytes[sequence_field] >> 2; }

bool IpmbReply::is_stale(const IpmbRequest& request) const {
    return bytes.size() > sequence_field && sequence() != request.sequence;
}

// A reply shorter than an empty frame would make this length wrap around, hence the need for a
// good parse first.
Bytes IpmbReply::data() const { return bytes.subspan(data_field, bytes.size() - empty_frame_length); }

IpmbFrame bmc_build_request(const IpmbRequest& request, Bytes data) {
    data = data.first(std::min(data.size(), ipmb_longest_request_data));
    IpmbFrame frame = {{request.address}, 1 + empty_frame_length + data.size()};
    const std::span<uint8_t> body(frame.bytes + 1, frame.length - 1);
    body[net_function_field] = request.net_function;
    body[header_checksum_field] = i2c_checksum({frame.bytes, 2});
    body[sender_field] = request.requester;
    // The sequence number has the upper six bits: 5 becomes 16h, and sequence() shifts it back to
    // 5.
    body[sequence_field] = request.sequence << 2 | requester_lun;
    body[command_field] = request.command;
    std::ranges::copy(data, &body[data_field]);
    body.back() = i2c_checksum(body.subspan(sender_field));  // its own place still holds zero
    return frame;
}

ParseResult bmc_parse_reply(const IpmbReply& reply, const IpmbRequest& request, size_t data_bytes,
                            bool firmware_replies_allowed) {
    const Bytes bytes = reply.bytes;
    // Comes first because the checks below index the header without looking at the length again.
    if (bytes.size() < empty_frame_length + data_bytes) return ParseResult::too_short;
    const uint8_t function = bytes[net_function_field];
    if (function != application_reply && !(firmware_replies_allowed && function == firmware_transfer_reply)) {
        return ParseResult::bad_net_function;
    }
    // The receiver's address is not among `bytes`, but the header checksum covers it, so it has to
    // come out of the two bytes that follow it.
    if (i2c_checksum(bytes.first(sender_field)) != reply.receiver || bytes[sender_field] != request.address ||
        bytes[command_field] != request.command) {
        return ParseResult::bad_header;
    }
    return i2c_checksum(bytes.subspan(sender_field)) == 0 ? ParseResult::good : ParseResult::bad_checksum;
}

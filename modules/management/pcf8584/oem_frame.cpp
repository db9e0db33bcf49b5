#include "modules/management/pcf8584/oem_frame.h"

#include <algorithm>

#include "build_settings.h"
#include "modules/management/controller/checksum.h"
#include "runtime/text.h"

namespace {

enum Field { receiver_field, function_field, header_checksum_field, header_size };
constexpr size_t status_size = sizeof OemReplyStatus::status_bytes;
constexpr uint8_t long_header = 0x01;
constexpr uint8_t ordinary_function = 0xE6;
constexpr uint8_t firmware_function = 0xE8;

// `body` is the rest of the reply, with its checksum.
OemParse parse_body(std::span<const uint8_t> body, OemReplyStatus& status) {
    const size_t command_at = status.form == OemForm::long_form ? status_size : 0;
    std::copy_n(body.begin(), std::min(command_at, body.size()), status.status_bytes);
    if (body.size() > command_at) status.command_word |= body[command_at];
    if (body.size() < command_at + 2) return OemParse::too_short;
    status.data = body.subspan(command_at + 1, body.size() - command_at - 2);
    return i2c_checksum(body) == 0 ? OemParse::success : OemParse::bad_body_checksum;
}

OemParse parse(std::span<const uint8_t> reply, OemReplyStatus& status) {
    const size_t size = reply.size();
    if (size > receiver_field) status.first_byte = reply[receiver_field];
    if (size > function_field) status.command_word = reply[function_field] << 8;
    if (size > header_checksum_field) status.header_checksum = reply[header_checksum_field];
    if (size > header_size) status.last_byte = reply.back();
    if (size < header_size + 2) return OemParse::too_short;

    if (i2c_checksum(reply.first(header_size)) != 0) return OemParse::bad_header_checksum;
    const uint8_t function = reply[function_field] & ~long_header;
    if (function != ordinary_function && function != firmware_function) return OemParse::bad_function;
    status.form = reply[function_field] & long_header ? OemForm::long_form : OemForm::short_form;
    return parse_body(reply.subspan(header_size), status);
}

}  // namespace

std::span<const uint8_t> fw_guard_word() {
    static_assert(sizeof settings::fw_guard_word == 6, "FW_GUARD_WORD needs five characters");
    return {reinterpret_cast<const uint8_t*>(settings::fw_guard_word), 5};
}

OemFrame::OemFrame(uint8_t address, uint8_t function, std::span<const uint8_t> body)
    : bytes_{address, function}, size_(header_size + body.size() + 1) {
    bytes_[header_checksum_field] = i2c_checksum({bytes_, header_checksum_field});
    memcpy(bytes_ + header_size, body.data(), body.size());
    bytes_[size_ - 1] = i2c_checksum(body);
}

OemFrame oem_build_frame(uint8_t address, OemCommand command, std::span<const uint8_t> data, OemForm form,
                         uint8_t requester) {
    const bool is_long = form == OemForm::long_form;
    const size_t command_at = is_long ? status_size : 0;
    const size_t status_at = is_long ? 0 : 1 + data.size();
    uint8_t body[12] = {};
    body[command_at] = command.word;
    memcpy(body + command_at + 1, data.data(), data.size());
    body[status_at + status_size - 1] = requester;
    const uint8_t function = (command.word >> 8 & ~long_header) | (is_long ? long_header : 0);
    return OemFrame(address, function, {body, 1 + data.size() + status_size});
}

const char* oem_parse_text(OemParse result) {
    switch (result) {
        case OemParse::success: return "Successful";
        case OemParse::bad_header_checksum: return "Bad Communication Header Checksum";
        case OemParse::bad_function: return "Bad network function";
        case OemParse::bad_body_checksum: return "Bad message body checksum";
        case OemParse::too_short: return "Bad message length, too short";
        default: return "Unknown message status";
    }
}

OemReplyStatus oem_parse_reply(std::span<const uint8_t> reply) {
    OemReplyStatus status;
    status.result = parse(reply, status);
    return status;
}

I2cResult oem_take_reply(std::span<const uint8_t> reply, OemCommand command, std::span<const uint8_t>& data) {
    const OemReplyStatus status = oem_parse_reply(reply);
    if (status.result != OemParse::success) return {I2cResult::parse, status.result};
    if (status.data.size() < command.reply_size) return {I2cResult::parse, OemParse::too_short};
    data = status.data;
    return {};
}

void store_reply_data(std::span<const uint8_t> data, std::span<uint8_t> store) {
    for (size_t i = 0; i < data.size() && i < store.size(); ++i) {
        store[i] = data[i];
        trace("I2C DATA%d = %X\n", i, store[i]);
    }
}

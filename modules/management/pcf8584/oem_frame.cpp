#include "modules/management/pcf8584/oem_frame.h"

#include "build_settings.h"
#include "modules/management/controller/checksum.h"
#include "modules/management/pcf8584/registers.h"
#include "runtime/text.h"

namespace {

constexpr size_t header_size = 3;
constexpr size_t status_size = 4;
constexpr uint8_t long_header = 0x01;
constexpr uint8_t ordinary_function = 0xE6;
constexpr uint8_t firmware_function = 0xE8;

OemParse parse(std::span<const uint8_t> reply, OemCommand command, std::span<const uint8_t>& data) {
    if (reply.size() < header_size + 2) return OemParse::too_short;
    if (i2c_checksum(reply.first(header_size)) != 0) return OemParse::bad_header_checksum;
    const uint8_t function = reply[1] & ~long_header;
    if (function != ordinary_function && function != firmware_function) return OemParse::bad_function;

    const size_t data_start = header_size + (reply[1] & long_header ? status_size : 0) + 1;
    if (reply.size() <= data_start) return OemParse::too_short;
    if (i2c_checksum(reply.subspan(header_size)) != 0) return OemParse::bad_body_checksum;
    const size_t data_size = reply.size() - data_start - 1;
    if (data_size < command.reply_size) return OemParse::too_short;
    data = reply.subspan(data_start, data_size);
    return OemParse::success;
}

}  // namespace

std::span<const uint8_t> fw_guard_word() {
    static_assert(sizeof settings::fw_guard_word == 6, "FW_GUARD_WORD needs five characters");
    return {reinterpret_cast<const uint8_t*>(settings::fw_guard_word), 5};
}

OemFrame::OemFrame(uint8_t address, uint8_t function, std::span<const uint8_t> body)
    : bytes_{address, function}, size_(header_size + body.size() + 1) {
    bytes_[2] = i2c_checksum({bytes_, 2});
    memcpy(bytes_ + header_size, body.data(), body.size());
    bytes_[size_ - 1] = i2c_checksum(body);
}

OemFrame oem_build_frame(uint8_t address, OemCommand command, std::span<const uint8_t> data) {
    uint8_t body[12] = {static_cast<uint8_t>(command.word)};
    memcpy(body + 1, data.data(), data.size());
    const size_t size = 1 + data.size() + status_size;
    body[size - 1] = PC_OWN_ADDR;
    return OemFrame(address, command.word >> 8, {body, size});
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

I2cResult oem_parse_reply(std::span<const uint8_t> reply, OemCommand command,
                          std::span<const uint8_t>& data) {
    const OemParse result = parse(reply, command, data);
    return {result == OemParse::success ? I2cResult::no_error : I2cResult::parse,
            static_cast<uint8_t>(result)};
}

void store_reply_data(std::span<const uint8_t> data, std::span<uint8_t> store) {
    for (size_t i = 0; i < data.size() && i < store.size(); ++i) {
        store[i] = data[i];
        trace("I2C DATA%d = %X\n", i, store[i]);
    }
}

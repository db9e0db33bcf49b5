// The later revision of the management frames, which the backplanes and the Fenwo front panel speak.
#pragma once

#include <span>

#include "modules/management/controller/identity.h"
#include "modules/management/pcf8584/i2c_result.h"
#include "modules/management/pcf8584/registers.h"

// The network function in the high byte, the command in the low one.
struct OemCommand {
    uint16_t word;
    uint8_t reply_size = 0;  // the data bytes that we read; 0: the command is not answered
};

// What every controller understands.
constexpr OemCommand oem_get_device_id = {0xE601, sizeof(DeviceId)};
constexpr OemCommand oem_cold_reset = {0xE6AA};
constexpr OemCommand oem_warm_reset = {0xE6AB};
constexpr OemCommand oem_manufacturing_mode = {0xE6AD};

// The backplanes' controllers and their firmware-transfer mode.
constexpr uint8_t BP0_ADDR = 0x9C;
constexpr uint8_t BP1_ADDR = 0x9E;
constexpr OemCommand oem_enter_firmware_mode = {0xE800};
constexpr OemCommand oem_leave_firmware_mode = {0xE804};

// The data of the command that enters firmware-transfer mode.
std::span<const uint8_t> fw_guard_word();

// A frame from its destination on, with both of its checksums.
class OemFrame {
public:
    // `body` is what lies between the checksums, at most 12 bytes.
    OemFrame(uint8_t address, uint8_t function, std::span<const uint8_t> body);
    operator std::span<const uint8_t>() const { return {bytes_, size_}; }

private:
    uint8_t bytes_[16];
    uint8_t size_;
};

// The long form has its four status bytes in front of the command, the short request behind the data.
enum class OemForm : uint8_t { short_form = 0, long_form = 1, undetermined = 0xFF };

// A request with up to 7 data bytes.
OemFrame oem_build_frame(uint8_t address, OemCommand command, std::span<const uint8_t> data,
                         OemForm form = OemForm::short_form, uint8_t requester = PC_OWN_ADDR);

enum class OemParse : uint8_t {
    success = 0,
    bad_header_checksum = 1,
    bad_function = 2,
    bad_body_checksum = 4,
    too_short = 5,
};

const char* oem_parse_text(OemParse result);

// As much of a reply as could be made out before the first fault.
struct OemReplyStatus {
    OemParse result = OemParse::too_short;
    uint8_t first_byte = 0;
    OemForm form = OemForm::undetermined;
    uint16_t command_word = 0;
    uint8_t header_checksum = 0;
    uint8_t status_bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // of a long reply
    std::span<const uint8_t> data;                       // lies within the reply
    uint8_t last_byte = 0;
};

OemReplyStatus oem_parse_reply(std::span<const uint8_t> reply);

// Sets `data` to that of a good reply. One with fewer data bytes than we read for `command` is too short.
I2cResult oem_take_reply(std::span<const uint8_t> reply, OemCommand command, std::span<const uint8_t>& data);

// Copies as much of the data as fits, and shows it when verbose.
void store_reply_data(std::span<const uint8_t> data, std::span<uint8_t> store);

/*
 * Builds request frames, exchanges them over the I2C bus, retries failed attempts and reports the
 * last failure. Replies end up in one of two buffers, drive records in one and other replies in
 * the second, while a device ID goes straight to its caller. The file also remembers which special
 * mode a controller was put into and at which address, so that bp_leave_mode can undo it without
 * being told. A call that enters a mode must therefore be followed by bp_leave_mode before another
 * controller is put into one.
 */
#include "modules/management/bpcheck/backplane_controller.h"

#include "modules/management/hot_swap/messages.h"
#include "modules/management/pcf8584/message_driver.h"
#include "runtime/clock.h"
#include "runtime/format.h"

PcfSettings pcf_settings = {.rx_timeout = 60, .trace_wait = false};
bool use_drubo;
uint8_t bp_reply_data[48];

namespace {

constexpr int message_attempts = 3;

// The LED command has a frame of its own, without a requester.
constexpr uint8_t led_function = 0xE6;
constexpr uint8_t led_command = 0x21;
// 60 attempts in all. With led_pause_ms after each failure, a controller that does not respond
// costs at least 600 ms before the failure is reported.
constexpr int led_transactions = 20 * message_attempts;
constexpr uint16_t led_pause_ms = 10;

constexpr int drive_status_byte = 3;
// Has the size of bp_reply_data so that the conditional in send_and_store_reply yields an array
// and keeps its length. Arrays of different sizes would decay to a plain pointer there.
uint8_t bp_drive_data[sizeof bp_reply_data];

enum class Mode : uint8_t { normal, manufacturing, firmware_transfer };
// At most one controller is tracked at a time. Entering a mode on a second one would overwrite
// mode_address and leave the first without its reset.
Mode mode;
uint8_t mode_address;

// The path is chosen anew for each message, so use_drubo has to be set before the first one.
I2cResult transact(std::span<const uint8_t> frame, I2cReply& reply) {
    return i2c_transact(use_drubo ? pcf_on_drubo_card : pcf_on_board, frame, reply);
}

// For commands that expect no reply. A failure while sending counts; a failure at a later stage is
// replaced by a default result, since there is no answer to miss.
I2cResult send_unanswered(std::span<const uint8_t> frame) {
    I2cReply ignored;
    const I2cResult result = transact(frame, ignored);
    return result.stage == I2cResult::send ? result : I2cResult{};
}

I2cResult send_and_store_reply(std::span<const uint8_t> frame, OemCommand command) {
    I2cReply reply;
    std::span<const uint8_t> data;
    I2cResult result = transact(frame, reply);
    if (result.ok()) result = oem_take_reply(reply.frame(), command, data);
    // Runs after a failure too; `data` is still empty if the transaction itself failed. Drive
    // records get their own buffer so that later replies do not change what bp_drive_present
    // returns.
    store_reply_data(data, command.word == bp_get_drives.word ? bp_drive_data : bp_reply_data);
    return result;
}

void trace_frame(const char* title, std::span<const uint8_t> frame) {
    trace(title);
    for (const uint8_t byte : frame) trace(" %X", byte);
    trace("\n");
}

// `device` is written only on success, so after a failure the caller's copy holds nothing new.
I2cResult request_device_id(std::span<const uint8_t> frame, DeviceId& device) {
    I2cReply reply;
    trace_frame("REQUEST:\n", frame);
    I2cResult result = transact(frame, reply);
    // Traced before the result is looked at, so that a reply which is then rejected can be seen as
    // well.
    trace_frame("RESPONSE:\n", reply.frame());

    std::span<const uint8_t> data;
    if (result.ok()) result = oem_take_reply(reply.frame(), oem_get_device_id, data);
    if (!result.ok()) return result;
    device = DeviceId::from(data.data());
    trace(
        "Device Type:\t0x%x\nDevice Revision:\t0x%x\nFirmware Revision 1:\t0x%x\nFirmware Revision 2:\t0x%x\n",
        device.id, device.revision, device.firmware_high, device.firmware_low);
    return result;
}

// A stage outside send to parse has no text and is shown by its number. The stage also decides how
// to read the code: after parse it is an OemParse, otherwise a PcfCode.
void report_failure(I2cResult result, uint8_t address, uint16_t command) {
    const bool named = result.stage >= I2cResult::send && result.stage <= I2cResult::parse;
    const ShortText stage(named ? result.stage_text() : "(Step Code %d)", int{result.stage});
    const char* text = result.stage == I2cResult::parse ? oem_parse_text(OemParse{result.code})
                                                        : pcf_code_text(PcfCode{result.code});
    report_test_error(Error::message_failed, stage.text(), command, address, result.code, text);
}

// Repeats `attempt` until it succeeds, and reports the last failure.
template <typename Attempt>
I2cResult with_retries(uint8_t address, uint16_t command, int attempts, Attempt attempt) {
    I2cResult result;
    // `attempts` counts every try, the first included: 3 means at most three calls. A message that
    // gets through on a later try leaves no error behind.
    while (attempts-- > 0) {
        result = attempt();
        if (result.ok()) return result;
    }
    report_failure(result, address, command);
    return result;
}

bool enter_mode(Mode new_mode, uint8_t address, OemCommand command, std::span<const uint8_t> data) {
    // Noted before sending, because the controller may have changed modes even if its reply was
    // lost. bp_leave_mode then still resets it.
    mode = new_mode;
    mode_address = address;
    return bp_send_command(address, command, data);
}

}  // namespace

// `slot` runs from 0 to bp_slot_count - 1. Slot 2, for example, is judged by byte 2 * 4 + 3 = 11.
// Until a first reply has been stored the buffer is zero and every slot reads as empty.
bool bp_drive_present(int slot) {
    return bp_drive_data[slot * bp_drive_record_size + drive_status_byte] & drive_present_bit;
}

// A reply size of 0 marks a command without an answer. The same frame is sent again on each retry,
// so a controller whose reply was lost can receive a command twice.
bool bp_send_command(uint8_t address, OemCommand command, std::span<const uint8_t> data) {
    const OemFrame frame = oem_build_frame(address, command, data);
    const auto attempt = [&] {
        return command.reply_size ? send_and_store_reply(frame, command) : send_unanswered(frame);
    };
    return with_retries(address, command.word, message_attempts, attempt).ok();
}

// A `single` attempt suits probing for a controller that may not be fitted; its failure is
// reported all the same.
I2cResult bp_get_device_id(uint8_t address, DeviceId& device, bool single) {
    const OemFrame frame = oem_build_frame(address, oem_get_device_id, {});
    return with_retries(address, oem_get_device_id.word, single ? 1 : message_attempts,
                        [&] { return request_device_id(frame, device); });
}

bool bp_set_leds(uint8_t address, uint8_t leds) {
    const uint8_t body[] = {led_command, leds};
    const OemFrame frame(address, led_function, body);
    const auto attempt = [&] {
        const I2cResult result = send_unanswered(frame);
        // Gives the controller time before the next try. The pause also follows the last failure,
        // just before the report.
        if (!result.ok()) wait_ms(led_pause_ms);
        return result;
    };
    return with_retries(address, led_command, led_transactions, attempt).ok();
}

bool bp_enter_manufacturing_mode(uint8_t address) {
    return enter_mode(Mode::manufacturing, address, oem_manufacturing_mode, {});
}

bool bp_enter_firmware_mode(uint8_t address) {
    return enter_mode(Mode::firmware_transfer, address, oem_enter_firmware_mode, fw_guard_word());
}

// Does nothing and returns true in normal mode, so it can be called again at cleanup. `data` is
// used only when leaving firmware transfer.
bool bp_leave_mode(std::span<const uint8_t> data) {
    if (mode == Mode::normal) return true;
    const bool left =
        mode != Mode::firmware_transfer || bp_send_command(mode_address, oem_leave_firmware_mode, data);
    // Sent even if the leave command failed, which is why both results are taken before they are
    // combined. The mode then counts as left whatever they were, and a later call will not try
    // again.
    const bool reset = bp_send_command(mode_address, oem_cold_reset);
    mode = Mode::normal;
    return left && reset;
}

BootRevision bp_read_boot_revision(uint8_t address, std::span<const uint8_t> leave_data) {
    BootRevision boot;
    DeviceId device;
    // If entering fails the ID is not asked for and `value` stays empty, but the mode is left in
    // either case. `mode_left` is kept apart so that a caller can accept a revision even though
    // leaving failed.
    if (bp_enter_firmware_mode(address) && bp_get_device_id(address, device).ok())
        boot.value = device.firmware();
    boot.mode_left = bp_leave_mode(leave_data);
    return boot;
}

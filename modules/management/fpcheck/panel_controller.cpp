/*
 * Carries out command exchanges with controllers on the I2C bus. exchange builds a frame, sends
 * it, takes the reply if the command has one, and repeats the whole when either half fails.
 * fp_command and fp_get_device_id turn a final failure into a reported error, while fp_probe hands
 * back the bare result. Replies pass through static buffers, so a caller must use fp_reply_data
 * before the next command is sent.
 */
#include "modules/management/fpcheck/panel_controller.h"

#include "modules/management/fpcheck/messages.h"
#include "modules/management/pcf8584/panel_bus.h"
#include "runtime/clock.h"

namespace {

// The two counts multiply: for_commands allows 6 x 20 = 120 sends, with 1.2 s of pauses if they
// all fail, while for_probe gives up after 5 sends and 100 ms of pauses.
struct Persistence {
    int attempts;
    int sends_per_attempt;
    uint16_t pause_ms;  // after a failed send
};

constexpr Persistence for_commands = {6, 20, 10};
constexpr Persistence for_device_id = {6, 20, 20};
constexpr Persistence for_probe = {1, 5, 20};

constexpr uint16_t send_ms = 1500;
constexpr uint16_t receive_ms = 3000;
constexpr uint16_t status_settle_ticks = 18;

uint8_t reply_frame[80];
uint8_t fp_reply_data[10];

I2cResult send(std::span<const uint8_t> frame, const Persistence& persistence) {
    for (int sends = 1;; ++sends) {
        const PanelSend code = fpbus_send_frame(frame, send_ms);
        if (code == PanelSend::success) return {};
        // The pause also follows the last failed send, so a new attempt in exchange does not start
        // at once.
        wait_ms(persistence.pause_ms);
        if (sends == persistence.sends_per_attempt) return {I2cResult::send, code};
    }
}

I2cResult receive(OemCommand command, std::span<const uint8_t>& data) {
    size_t count;
    const PanelReceive code = fpbus_receive(reply_frame, count, receive_ms);
    if (code != PanelReceive::success) return {I2cResult::receive, code};
    return oem_take_reply({reply_frame, count}, command, data);
}

I2cResult exchange(uint8_t address, OemCommand command, std::span<const uint8_t> data,
                   const Persistence& persistence, std::span<const uint8_t>& reply_data) {
    fpbus_init();
    const OemFrame frame = oem_build_frame(address, command, data);
    for (int attempt = 1;; ++attempt) {
        I2cResult result = send(frame, persistence);
        // A command with a reply_size of zero is done once it is sent. A failed receive uses up an
        // attempt and sends the frame again.
        if (result.ok() && command.reply_size) result = receive(command, reply_data);
        if (result.ok() || attempt == persistence.attempts) return result;
    }
}

I2cResult fp_send_command(uint8_t address, OemCommand command, std::span<const uint8_t> data) {
    std::span<const uint8_t> reply_data;
    const I2cResult result = exchange(address, command, data, for_commands, reply_data);
    store_reply_data(reply_data, fp_reply_data);
    return result;
}

I2cResult request_device_id(uint8_t address, DeviceId& device, const Persistence& persistence) {
    std::span<const uint8_t> data;
    const I2cResult result = exchange(address, oem_get_device_id, {}, persistence, data);
    // After a failure the data span may be empty, so it must not be read; the trace then prints a
    // default DeviceId.
    device = result.ok() ? DeviceId::from(data.data()) : DeviceId{};
    trace(
        "Devise Type:\t0x%x\nDevise Revision:\t0x%x\nFirmware Revision 1:\t0x%x\nFirmware Revision 2:\t0x%x\n",
        device.id, device.revision, device.firmware_high, device.firmware_low);
    return result;
}

TestResult report_failure(I2cResult result, OemCommand command, uint8_t address) {
    if (result.ok()) return test_passed;
    return report_test_error(PanelError::message_failed, result.stage_text(), command.word, address,
                             result.code);
}

}  // namespace

TestResult fp_command(OemCommand command, uint8_t address, std::span<const uint8_t> data) {
    return report_failure(fp_send_command(address, command, data), command, address);
}

std::optional<uint16_t> fp_read_chassis() {
    // Gives a change that was just commanded time to show in the status. Every reading costs this
    // delay, which counts when polling.
    kolmu_delay(status_settle_ticks);
    if (fp_command(fp_get_chassis) != test_passed) return {};
    // The high byte comes first: bytes 08 and 01 make 0x0801, secure mode with the power button
    // bit.
    return fp_reply_data[0] << 8 | fp_reply_data[1];
}

std::optional<DeviceId> fp_get_device_id(uint8_t address) {
    DeviceId device;
    const I2cResult result = request_device_id(address, device, for_device_id);
    if (report_failure(result, oem_get_device_id, address) != test_passed) return {};
    return device;
}

I2cResult fp_probe(uint8_t address, DeviceId& device) {
    return request_device_id(address, device, for_probe);
}

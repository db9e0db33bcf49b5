#include "modules/management/hsccheck/hsc.h"

#include <algorithm>

#include "common/system_ports.h"
#include "modules/management/bmc/eeprom.h"
#include "modules/management/controller/bytes.h"
#include "modules/management/hsccheck/messages.h"
#include "modules/management/pcf8584/message_driver.h"
#include "modules/management/pcf8584/oem_frame.h"
#include "runtime/clock.h"

uint8_t hsc_addr;

namespace {

constexpr HscCommand firmware_enter = {0x00};
constexpr HscCommand firmware_checksum = {0x03, 2};
constexpr HscCommand firmware_leave = {0x04};

constexpr int drive_status_byte = 4;
constexpr uint16_t reset_ms = 1000;

constexpr uint16_t attempt_pauses_ms[] = {60, 500};
constexpr uint16_t send_pauses_ms[] = {60, 60, 60, 60, 60, 1000};
constexpr uint16_t firmware_send_pauses_ms[] = {60, 60, 1000};

constexpr MessageRules firmware_rules = {
    .dialect = Dialect::hot_swap,
    .net_function = ipmb_firmware_transfer,
    .attempt_pauses_ms = attempt_pauses_ms,
    .send_pauses_ms = firmware_send_pauses_ms,
    .gives_up_unsent = true,
    .sent_pause_ms = 100,
    .slow = {firmware_checksum.code, 2000},
};

bool fw_mode_on;

BmcResult transact_on_drubo(Bytes frame, std::span<uint8_t> reply, size_t& reply_length) {
    I2cReply received;
    const I2cResult result = i2c_transact(pcf_on_drubo_card, frame, received);
    if (!result.ok())
        return result.stage == I2cResult::send ? BmcResult::send_failed : BmcResult::receive_failed;
    reply_length = std::min<size_t>(received.count, reply.size());
    std::copy_n(received.bytes, reply_length, reply.begin());
    return BmcResult::success;
}

constexpr DirectRoad drubo_road = {PC_OWN_ADDR, transact_on_drubo};

bool send(HscCommand command, Bytes data, const MessageRules& rules) {
    const BmcResult result = bmc_send_message(hsc_addr, command.code, data, command.reply_bytes, rules);
    if (result != BmcResult::success) report_message_failure(result, hsc_addr, command.code);
    return result == BmcResult::success;
}

TestResult report_eeprom_failure(const EepromWrite& write) {
    return report_eeprom_write(write, HscError::eeprom_mismatch);
}

TestResult reset(HscCommand command) {
    if (!hsc_send_command(command)) return test_failed;
    delay_refresh(reset_ms);
    return test_passed;
}

}  // namespace

PcfSettings pcf_settings = {.rx_timeout = 120, .trace_wait = true, .slow_function = ipmb_firmware_transfer};

const SmicRules smic_rules = {
    .timeout_ms = 500,
    .pause = wait_ms,
    .preserves_flags = true,
    .reads_forward_answer = true,
    .keeps_command_byte = true,
    .command_tries = 24,
};

const MessageRules message_rules = {
    .dialect = Dialect::hot_swap,
    .attempt_pauses_ms = attempt_pauses_ms,
    .send_pauses_ms = send_pauses_ms,
    .clears_flags_after_reply = false,
    .traces_parse_result = true,
};

const EepromRules eeprom_rules = {
    .write_tries = 3,
    .read_pause_ms = 10,
    .report_failure = report_eeprom_failure,
    .cell_mask = 0xFFFF,
    .second_restore_passes = true,
};

void take_drubo_road() { direct_road = &drubo_road; }

bool hsc_send_command(HscCommand command, std::initializer_list<uint8_t> data) {
    return send(command, data, message_rules);
}

std::optional<uint8_t> hsc_ask(HscCommand command, std::initializer_list<uint8_t> data) {
    if (!hsc_send_command(command, data)) return {};
    return bmc_reply_data[0];
}

std::optional<DeviceId> hsc_read_device_id() {
    if (!hsc_send_command(hsc_get_device_id)) return {};
    return DeviceId::from(bmc_reply_data);
}

std::optional<bool> hsc_drive_present(uint8_t slot) {
    if (!hsc_send_command(hsc_get_drive, {slot})) return {};
    return (bmc_reply_data[drive_status_byte] & drive_present_bit) != 0;
}

TestResult cold_reset() { return reset(hsc_cold_reset); }
TestResult warm_reset() { return reset(hsc_warm_reset); }

bool hsc_fw_enter() {
    fw_mode_on = true;
    if (!send(firmware_enter, fw_guard_word(), firmware_rules)) return false;
    wait_seconds(1);
    return true;
}

// Only the boot firmware has a revision whose high byte is not 0.
bool hsc_fw_exit() {
    if (!send(firmware_leave, {}, firmware_rules)) return false;
    wait_seconds(3);
    const std::optional<DeviceId> device = hsc_read_device_id();
    if (device && device->firmware_high != 0) report_test_error(HscError::firmware_mode_not_left);
    return device && device->firmware_high == 0;
}

std::optional<uint16_t> hsc_fw_checksum(FirmwareRange range) {
    if (!send(firmware_checksum, bytes_of(range), firmware_rules)) return {};
    return word_low_first(bmc_reply_data);
}

void restore_firmware_mode() {
    if (!fw_mode_on) return;
    kolmu_print(MSG_DETAIL, "Exiting Firmware Transfer Mode...\n");
    if (!hsc_fw_exit()) cold_reset();
    fw_mode_on = false;
    wait_seconds(2);
}

/*
 * Drives the front panel controller by sending it commands through the BMC messaging code and
 * taking the answers from the shared bmc_reply_data. Entering secure or test mode raises a pending
 * flag before the command goes out, and the matching undo lowers it once it has passed.
 * fpc_cleanup acts on the flags that are still set, among them fpc_led_pending, which the LED test
 * keeps. The rules structures supply this controller's timing, retries and error report to the
 * common BMC and EEPROM code.
 */
#include "modules/management/fpccheck/fpc.h"

#include "common/system_ports.h"
#include "modules/management/bmc/commands.h"
#include "modules/management/bmc/eeprom.h"
#include "modules/management/controller/bytes.h"
#include "modules/management/fpccheck/messages.h"
#include "runtime/deferred_break.h"

bool fpc_led_pending;

namespace {

enum Command : uint8_t {
    get_device_id = 0x01,
    cold_reset = 0x02,
    warm_reset = 0x03,
    self_test = 0x04,
    enter_test_mode = 0x05,
    enter_secure_mode = 0x10,
    leave_secure_mode = 0x11,
    fail_led_on = 0x14,
    fail_led_off = 0x15,
    read_chassis_status = 0x1A,
    read_rom_checksum = 0x24,
};

constexpr uint8_t ravlux_bmc_id = 5;
constexpr uint16_t reset_seconds = 3;

constexpr uint16_t attempt_pauses_ms[] = {60, 500, 500, 1000, 1000};
constexpr uint16_t send_pauses_ms[] = {60, 60, 500, 500, 1000, 1000};

bool fpc_secure_pending;
bool fpc_cold_reset_pending;

TestResult send(Command command, int reply_bytes = no_reply) {
    return send_or_report(FPC_ADDR, command, {}, reply_bytes);
}

// Empty after a failed exchange, which send has already reported, so callers only pass the failure
// on.
std::optional<uint8_t> read_byte(Command command) {
    if (send(command, 1) != test_passed) return {};
    return bmc_reply_data[0];
}

// A passed command is not taken as proof, so the chassis status is read back. With `on` true, a
// status of 0x48 contains bit 0x08 and passes, while 0x40 lacks it and gives
// secure_mode_not_entered.
TestResult switch_secure_mode(bool on) {
    if (send(on ? enter_secure_mode : leave_secure_mode) != test_passed) return test_failed;
    const auto status = fpc_read_chassis();
    if (!status) return test_failed;
    if (static_cast<bool>(*status & chassis_secure_mode) == on) return test_passed;
    return report_test_error(on ? PanelError::secure_mode_not_entered : PanelError::secure_mode_not_left);
}

// Binds the common EEPROM report to this module's own number for a mismatch, 21.
TestResult report_eeprom_failure(const EepromWrite& write) {
    return report_eeprom_write(write, Error::eeprom_mismatch);
}

}  // namespace

const SmicRules smic_rules = {
    .pause = delay_refresh, .preserves_flags = true, .reads_event_byte_alone = false, .command_tries = 48};

const MessageRules message_rules = {
    .dialect = Dialect::front_panel,
    .attempt_pauses_ms = attempt_pauses_ms,
    .send_pauses_ms = send_pauses_ms,
    .gives_up_unsent = true,
};

const EepromRules eeprom_rules = {
    .write_tries = 3, .read_pause_ms = 10, .report_failure = report_eeprom_failure};

// An ID of 5 leaves torvek_mode false and any other sets it. After a false return the mode stays
// false.
bool identify_interface() {
    // Asked as a RAVLUX, a TORVEK gives its completion code in the place of the ID.
    torvek_mode = false;
    // Without a BMC every exchange would run into three time-outs, and the tries would take over an hour.
    if (smic_bmc_absent() || !bmc_command(bmc_get_device_id)) return false;
    torvek_mode = bmc_reply_data[0] != ravlux_bmc_id;
    return true;
}

std::optional<DeviceId> fpc_read_device_id() {
    if (send(get_device_id, sizeof(DeviceId)) != test_passed) return {};
    return DeviceId::from(bmc_reply_data);
}

std::optional<uint8_t> fpc_run_self_test() { return read_byte(self_test); }

std::optional<uint16_t> fpc_read_rom_checksum() {
    if (send(read_rom_checksum, 2) != test_passed) return {};
    return word_low_first(bmc_reply_data);
}

// Splits the wait so that a Ctrl-Break is noticed between slices: 250 ms runs as 100, 100 and 50.
// A wait of 0 returns without looking for one.
void fpc_pause(uint32_t milliseconds) {
    constexpr uint32_t slice_ms = 100;
    for (uint32_t left = milliseconds; left > 0;) {
        const uint32_t slice = left < slice_ms ? left : slice_ms;
        delay_refresh(slice);
        check_for_ctrl_break();
        left -= slice;
    }
}

std::optional<uint8_t> fpc_read_chassis() {
    fpc_pause(fpc_status_read_pause_ms);  // the controller needs that long between status reads
    return read_byte(read_chassis_status);
}

TestResult fpc_warm_reset() {
    const TestResult result = send(warm_reset);
    // Waited out even after a failed send, unlike in the cold reset.
    delay_seconds(reset_seconds);
    return result;
}

TestResult fpc_cold_reset() {
    // A failed send leaves fpc_cold_reset_pending as it was, so fpc_cleanup can try again.
    if (send(cold_reset) != test_passed) return test_failed;
    fpc_cold_reset_pending = false;
    delay_seconds(reset_seconds);
    return test_passed;
}

TestResult fpc_enter_test_mode() {
    fpc_cold_reset_pending = true;
    return send(enter_test_mode);
}

TestResult fpc_secure_on() {
    // Set before the command, because the controller may have switched even when the exchange or
    // the read-back fails.
    fpc_secure_pending = true;
    return switch_secure_mode(true);
}

TestResult fpc_secure_off() {
    const TestResult result = switch_secure_mode(false);
    if (result == test_passed) fpc_secure_pending = false;
    return result;
}

TestResult fpc_set_fail_led(bool on) { return send(on ? fail_led_on : fail_led_off); }

void fpc_cleanup(uint16_t) {
    eeprom_restore();
    // A cold reset that passes also waits its three seconds, so the LED and secure mode commands
    // below do not reach a controller that is still starting.
    if (fpc_cold_reset_pending) fpc_cold_reset();
    if (fpc_led_pending) fpc_set_fail_led(false);
    if (fpc_secure_pending) fpc_secure_off();
}

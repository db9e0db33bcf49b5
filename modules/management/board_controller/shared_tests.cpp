#include "modules/management/board_controller/shared_tests.h"

#include "modules/management/controller/identity.h"
#include "runtime/format.h"

namespace {

constexpr uint16_t warm_reset_ticks = 6;
constexpr uint16_t cold_reset_ticks = 18;

bool cold_reset_pending;
SavedSetting saved_byte;

TestResult detect() {
    if (smic_bmc_absent()) return report_test_error(BoardError::bmc_not_found);
    const auto answers = [](Try) {
        const Reading id = ask(get_device_id);
        return passed_if(id.good() && id.value == controller.device_id);
    };
    return retry(answers, controller.detection_recovery);
}

TestResult run_if_detected(TestFunction test) {
    if (during_self_sense() || test == report_invalid_test || detect() == test_passed) return test();
    return report_test_error(controller.not_detected);
}

std::optional<DeviceId> read_device_id() {
    if (send_or_report(controller.address, get_device_id, {}, sizeof(DeviceId)) != test_passed) return {};
    return DeviceId::from(bmc_reply_data);
}

TestResult check_listed(const char* item, uint16_t value, BoardError not_allowed, BoardError not_listed,
                        const char* entry_line, const char* actual_line = nullptr) {
    const ShortText allowed_keys("%s_%s_allowed_%%02d", controller.key_prefix, item);
    const ShortText not_allowed_keys("%s_%s_not_allowed_%%02d", controller.key_prefix, item);
    return check_allowed_lists({{allowed_keys, not_allowed_keys},
                                BoardError::both_lists,
                                not_allowed,
                                not_listed,
                                entry_line,
                                actual_line},
                               value);
}

// A failed message ends the test at once; only a wrong value is tried again.
TestResult write_and_verify(const WritableByte& byte, Bytes selector, uint8_t value) {
    const uint8_t data[] = {selector.empty() ? value : selector[0], value};
    for (Try attempt;;) {
        if (tell(byte.write_command, {data, selector.size() + 1}) != test_passed) return test_failed;
        kolmu_delay(byte.pause);
        const Reading read_back = ask(byte.read_command, selector);
        if (!read_back.good()) return read_back.report();
        kolmu_delay(byte.pause);
        if (read_back.value == value) return test_passed;
        if (!attempt.next()) return report_test_error(byte.mismatch, value, read_back.value);
    }
}

}  // namespace

uint8_t run_controller_tests(std::span<const Test> tests, Cleanup cleanup) {
    kolmu_register(cleanup);
    read_management_settings();
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .run_test = run_if_detected,
        .cleanup_after_test = cleanup,
    });
}

void controller_cleanup(uint16_t) {
    if (cold_reset_pending) run_if_detected(check_cold_reset);
    eeprom_restore();
    saved_byte.restore();
}

TestResult check_id() {
    const auto device = read_device_id();
    if (!device) return test_failed;
    kolmu_print(MSG_DETAIL, controller.identity_line, device->id, device->revision, device->firmware_high,
                device->firmware_low);
    return check_listed("id", device->id, BoardError::id_not_allowed, BoardError::id_not_listed, " = %02XH\n",
                        controller.actual_id_line);
}

TestResult check_chip_revision() {
    const auto device = read_device_id();
    if (!device) return test_failed;
    return check_listed("chip_rev", device->revision, BoardError::revision_not_allowed,
                        BoardError::revision_not_listed, " = %02XH\n");
}

TestResult check_firmware_revision() {
    const auto device = read_device_id();
    if (!device) return test_failed;
    return check_listed("firmware", device->firmware(), BoardError::firmware_not_allowed,
                        BoardError::firmware_not_listed, " = %04XH\n");
}

TestResult check_warm_reset() {
    if (tell(warm_reset) != test_passed) return test_failed;
    kolmu_delay(warm_reset_ticks);
    return test_passed;
}

TestResult check_cold_reset() {
    if (tell(cold_reset) != test_passed) return test_failed;
    cold_reset_pending = false;
    kolmu_delay(cold_reset_ticks);
    return test_passed;
}

TestResult check_test_mode() {
    // An abort may come between the frame's last byte and the verdict.
    cold_reset_pending = true;
    cold_reset_pending = tell(enter_test_mode) == test_passed;
    return cold_reset_pending ? check_cold_reset() : test_failed;
}

TestResult check_writable_byte(const WritableByte& byte, std::optional<uint8_t> sensor) {
    const Bytes selector = sensor ? bytes_of(*sensor) : Bytes();
    const Reading original = ask(byte.read_command, selector);
    if (!original.good()) return original.report();
    saved_byte.keep(byte.write_command, selector, original.value);
    kolmu_delay(byte.first_pause);
    for (const uint8_t value : byte.values) {
        if (write_and_verify(byte, selector, value) != test_passed) return test_failed;
    }
    kolmu_delay(byte.last_pause);
    return saved_byte.put_back();
}

#include "modules/management/board_controller/controller.h"

#include <algorithm>

#include "runtime/clock.h"

const SmicRules smic_rules = {.pause = wait_ms, .reads_forward_answer = true, .command_tries = 64};

TestResult report_eeprom_failure(const EepromWrite& write) {
    if (write.result != BmcResult::success) {
        return report_message_failure(write.result, write.address, eeprom_read_command(write.address));
    }
    return report_test_error(BoardError::eeprom_mismatch, write.cell, write.value, write.read_back);
}

Reading ask(uint8_t command, Bytes data, int reply_bytes) {
    const BmcResult result = bmc_send_message(controller.address, command, data, reply_bytes);
    return {command, result, bmc_reply_data[0]};
}

TestResult tell(uint8_t command, Bytes data) { return send_or_report(controller.address, command, data); }

void reset_and_wait(uint16_t ticks) {
    bmc_send_message(controller.address, cold_reset);
    kolmu_delay(ticks);
}

bool Try::next(Recovery recovery) {
    if (left == 1 && recovery.reset_ticks) reset_and_wait(recovery.reset_ticks);
    if (recovery.pause_ticks) kolmu_delay(recovery.pause_ticks);
    return left-- > 0;
}

void SavedSetting::keep(uint8_t write_command, Bytes selector, uint8_t value) {
    command_ = write_command;
    *std::ranges::copy(selector, data_).out = value;
    length_ = selector.size() + 1;
}

TestResult SavedSetting::put_back() {
    if (length_ > 0 && tell(command_, {data_, length_}) != test_passed) return test_failed;
    length_ = 0;
    return test_passed;
}

void SavedSetting::restore() {
    put_back();
    length_ = 0;
}

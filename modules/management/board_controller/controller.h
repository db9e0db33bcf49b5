// Talking to the processor board controller or the power share controller, whose firmware is much alike.
#pragma once

#include "modules/management/bmc/eeprom.h"
#include "modules/management/board_controller/messages.h"
#include "modules/management/controller/bytes.h"

// The commands that both know.
enum CommonCommand : uint8_t {
    get_device_id = 0x01,
    cold_reset = 0x02,
    warm_reset = 0x03,
    enter_test_mode = 0x05,  // only a cold reset ends it
    write_event_byte = 0x28,
    read_event_byte = 0x29,
    read_sensor = 0x2D,
};

// What follows a failed try, in ticks: a cold reset and its wait before the last try, and a pause every time.
struct Recovery {
    uint8_t reset_ticks = 0;  // 0: no reset
    uint8_t pause_ticks = 0;
};

struct BoardController {
    uint8_t address;
    uint8_t device_id;
    const char* label;       // in display.cfg
    const char* key_prefix;  // of the identity lists
    const char* identity_line;
    const char* actual_id_line;
    Recovery detection_recovery;
    ErrorNumber not_detected;
};

// Each of the two modules defines this.
extern const BoardController controller;

// Their message rules, which differ in one number.
inline constexpr uint16_t board_attempt_pauses_ms[] = {60, 500, 500, 500, 500, 500, 1000};
inline constexpr uint16_t board_send_pauses_ms[] = {50, 50, 50, 50, 50, 50, 50, 50};
constexpr MessageRules board_message_rules(uint8_t receive_tries) {
    return {
        .dialect = Dialect::board,
        .attempt_pauses_ms = board_attempt_pauses_ms,
        .one_attempt_in_self_sense = true,
        .send_pauses_ms = board_send_pauses_ms,
        .receive_tries = receive_tries,
    };
}

// For their EepromRules.
TestResult report_eeprom_failure(const EepromWrite& write);

// The first byte of a reply, or why there is none.
struct Reading {
    uint8_t command;
    BmcResult result;
    uint8_t value;

    bool good() const { return result == BmcResult::success; }
    TestResult report() const { return report_message_failure(result, controller.address, command); }
};

// Reports nothing. The whole reply, of at least `reply_bytes`, is in bmc_reply_data.
Reading ask(uint8_t command, Bytes data = {}, int reply_bytes = 1);

// Sends a command that has no reply, and reports a failure.
TestResult tell(uint8_t command, Bytes data = {});

// A cold reset between tries, and the wait for it. The next try shows whether it worked.
void reset_and_wait(uint16_t ticks);

// One of the four tries of a check. Only the last one reports why it failed.
struct Try {
    int left = 3;

    template <typename... Arguments>
    TestResult fail(ErrorNumber error, Arguments... arguments) const {
        return left > 0 ? test_failed : report_test_error(error, arguments...);
    }
    TestResult fail(const Reading& reading) const { return left > 0 ? test_failed : reading.report(); }

    // Moves on after a failure. False when this was the last.
    bool next(Recovery recovery = {});
};

// Calls `check` with each Try until it passes.
template <typename Check>
TestResult retry(Check check, Recovery recovery = {}) {
    Try attempt;
    do {
        if (check(attempt) == test_passed) return test_passed;
    } while (attempt.next(recovery));
    return test_failed;
}

// The message that puts a changed setting back. Keep it in a global, where `cleanup` finds it.
class SavedSetting {
public:
    // `selector` says which setting the command is to write, if it has a choice; two bytes at most.
    void keep(uint8_t write_command, Bytes selector, uint8_t value);

    // Does nothing when nothing is kept. After a failure, which it reports, the setting is still kept.
    TestResult put_back();

    // For `cleanup`: one last try.
    void restore();

private:
    uint8_t command_;
    uint8_t data_[3];
    uint8_t length_;
};

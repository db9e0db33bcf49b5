#include "common/operator.h"

#include "common/errors.h"
#include "runtime/clock.h"
#include "runtime/far_call.h"
#include "runtime/text.h"

namespace {

enum class Error { wrong_answer = 3 };

constexpr uint8_t keyboard_interrupt = 0x16;
constexpr uint16_t keyboard_read = 0x0000;
constexpr uint16_t keyboard_status = 0x0100;
constexpr uint16_t keyboard_enhanced_function = 0x1000;

constexpr FarPtr bios_keyboard_flags(0x40, 0x96);
constexpr uint8_t enhanced_keyboard_fitted = 0x10;

Registers call_keyboard(uint16_t function) {
    if (far_read_byte(bios_keyboard_flags) & enhanced_keyboard_fitted) function |= keyboard_enhanced_function;
    Registers registers(function);
    call_interrupt(keyboard_interrupt, registers);
    return registers;
}

}  // namespace

TestResult ask_yes_no(const char* question, bool expect_yes) {
    const char* expected = expect_yes ? "Y" : "N";
    char answer[4] = {expected[0]};
    kolmu_print(MSG_PROMPT, "\n%s? ([Y]es, [N]o)", question);
    kolmu_read_input(answer, 2, "YyNn");
    if (answer[0] == '\0') kolmu_print(MSG_PROGRESS, "\n");
    if (to_upper(answer[0]) != (expect_yes ? 'N' : 'Y')) return test_passed;
    return report_test_error(Error::wrong_answer, question, answer, expected);
}

bool operator_says_yes(const char* question) {
    char answer[2] = "";
    kolmu_print(MSG_PROMPT, "%s", question);
    kolmu_read_input(answer, 1, "YyNn");
    return to_upper(answer[0]) == 'Y';
}

bool random_bit() { return get_time().hundredths & 1; }

uint16_t read_key() { return call_keyboard(keyboard_read).ax; }

uint16_t wait_key() {
    while (!call_keyboard(keyboard_status).zero()) read_key();
    return read_key();
}

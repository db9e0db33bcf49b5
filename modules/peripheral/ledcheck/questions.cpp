/*
 * Asks the operator yes-or-no questions and judges an access LED by the answers. check_access_led
 * asks once with the LED blinking, or in random mode three times with it blinking or dark.
 * ask_about starts the activity for a question and ends it after the answer, so nothing is left
 * running between questions.
 */
#include "modules/peripheral/ledcheck/questions.h"

#include "common/operator.h"
#include "modules/peripheral/ledcheck/leds.h"
#include "runtime/text.h"

namespace {

bool in_random_mode() {
    char setting[4] = "NO";
    kolmu_param_string("random", setting);
    return same_text_ignoring_case(setting, "YES");
}

char ask_about(const AccessLed& led, bool blinking, const char* question) {
    if (blinking) led.start_activity();
    const char answer = ask(question);
    leds_off();
    return answer;
}

// One wrong answer in a test may be a slip, and can be taken back.
bool operator_agrees(const AccessLed& led, bool blinking, bool& may_ask_again) {
    // Only the opposite answer counts as wrong, so pressing Enter alone agrees with either state.
    if (ask_about(led, blinking, led.is_it_blinking) != (blinking ? 'N' : 'Y')) return true;
    if (!may_ask_again) return false;
    may_ask_again = false;
    // The LED is put in the same state again and the question repeats the operator's claim. Only
    // 'Y' confirms the mistake; any other answer takes it back.
    return ask_about(led, blinking, blinking ? led.sure_it_is_dark : led.sure_it_is_blinking) != 'Y';
}

}  // namespace

char ask(const char* question) {
    // A value that no accepted key can give. If it is still there after the input, no letter was
    // typed and the line is ended here.
    constexpr char untouched = '\x01';
    char answer[2] = {untouched};
    kolmu_print(MSG_PROMPT, question);
    kolmu_read_input(answer, 1, "YNyn");
    if (answer[0] == untouched) kolmu_print(MSG_PROGRESS, "\n");
    return to_upper(answer[0]);
}

TestResult check_access_led(const AccessLed& led) {
    if (!in_random_mode())
        return ask_about(led, true, led.is_it_blinking) == 'N' ? report_test_error(led.failure) : test_passed;

    bool may_ask_again = true;
    const bool first = random_bit();
    // The first two rounds show both states in random order, and the third cannot be foretold from
    // them. All three share the single second chance.
    const bool agreed = operator_agrees(led, first, may_ask_again) &&
                        operator_agrees(led, !first, may_ask_again) &&
                        operator_agrees(led, random_bit(), may_ask_again);
    return agreed ? test_passed : report_test_error(led.random_mode_failure);
}

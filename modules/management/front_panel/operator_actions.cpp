/*
 * Supplies the texts and questions put to the operator, with the package's wording where it has
 * one and the built-in wording otherwise.
 */
#include "modules/management/front_panel/operator_actions.h"

#include "common/operator.h"
#include "runtime/format.h"
#include "runtime/text.h"

uint16_t operator_time_out;

OperatorText::OperatorText(const char* key, const char* built_in) {
    if (!kolmu_param_string(key, text_)) copy_text(text_, built_in);
}

void print_hint(const char* key, const char* built_in) {
    kolmu_print(MSG_PROMPT, "%s\n", OperatorText(key, built_in).text());
}

OperatorText switch_label(int number) {
    static constexpr const char* names[] = {"CHASSIS HARD DRIVE DOOR SWITCH", "LEFT CHASSIS SWITCH",
                                            "RIGHT CHASSIS SWITCH", "CHASSIS INTRUSION SWITCH"};
    // The number indexes names, so it must be 0 to 3; switch 1 looks up CHASSIS_SW1_MSG.
    return {ShortText("CHASSIS_SW%d_MSG", number), names[number]};
}

TestResult ask_about_power_led() {
    return ask_yes_no(OperatorText("POWER_LED_MSG", "IS THE POWER LED ON"), true);
}

bool operator_retries() {
    char answer[4] = "";
    kolmu_print(MSG_PROMPT, "RETRY the TEST press [Y]es or [N]o...");
    kolmu_read_input(answer, 2, "YyNn");
    kolmu_print(MSG_PROGRESS, "\n");
    // An answer other than N, even an empty one, means another try.
    return to_upper(answer[0]) != 'N';
}

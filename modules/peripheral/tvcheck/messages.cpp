/*
 * Words the failures, the retry prompt and the TV output warning for the operator. Both kinds of
 * failure go through report, which also hands the test number to the library and returns
 * test_failed for the caller to pass on.
 */
#include "modules/peripheral/tvcheck/messages.h"

namespace {

// The text is itself a format and gets test_number as its one argument; test 5 prints 09D05000.
TestResult report(const char* lines_with_test_number) {
    kolmu_print(MSG_ERROR, "***ERROR %s \n", module_title);
    kolmu_print(MSG_ERROR, lines_with_test_number, test_number);
    kolmu_report_error(test_number);
    return test_failed;
}

}  // namespace

TestResult report_failed_test() { return report("Standard Error Code = 09D%2.2X000\n"); }

TestResult report_unknown_test() {
    return report("Invalid Test Number = %x\nStandard Error Code =09D00000\n");
}

void prompt_for_retry(Signal signal, bool front_input) {
    const char* input = front_input ? "FRONT" : "REAR";
    kolmu_print(MSG_PROMPT, "Please verify LED is %s (%s panel input).\n", front_input ? "ON" : "OFF", input);
    kolmu_print(MSG_PROMPT, "Please verify %s loopback is connected from OUTPUT(REAR) to INPUT(%s).\n",
                signal_name(signal), input);
    kolmu_print(MSG_PROMPT, "Press ENTER to retry the test");
    char answer[1];
    // The answer is not looked at; the read only holds the program here.
    kolmu_read_input(answer, 0);
}

void warn_of_forced_output() {
    kolmu_print(MSG_DETAIL, "WARNING: TV Output Was Disabled at Boot.\n");
    kolmu_print(MSG_DETAIL, "TV Output Has Been Enabled for this Test\n");
}

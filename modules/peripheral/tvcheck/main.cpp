// tvcheck: tests the video adapter's TV output through a cable back into its own video decoder.

#include "common/memory_manager.h"
#include "modules/peripheral/tvcheck/log.h"
#include "modules/peripheral/tvcheck/loopback.h"
#include "modules/peripheral/tvcheck/messages.h"
#include "modules/peripheral/tvcheck/pictures.h"
#include "runtime/program.h"
#include "runtime/text.h"

namespace {

constexpr uint8_t abort_exit_code = 2;

// main fills these three before run_tests starts, and the checks only read them.
bool retry;
bool front_input;
bool output_forced;

// Opening the loop is the whole test here; run_check closes it again.
TestResult check_set_up(Signal signal) { return passed_if(open_loopback(signal)); }

// The prompt can only be seen once the screen is back in text mode.
TestResult run_check(TestResult (*check)(Signal), Signal signal) {
    // The checks leave the loop open, even when they fail after opening it. Closing it after each
    // attempt lets a retry set everything up afresh.
    const auto passes = [&] {
        const TestResult result = check(signal);
        close_loopback();
        return result == test_passed;
    };
    if (passes()) return test_passed;
    // Without the retry option, and in the self-sense test, the first failure is final. Otherwise
    // it goes unreported, and only a second one reaches report_failed_test.
    if (!retry || test_number == self_sense_test) return report_failed_test();
    prompt_for_retry(signal, front_input);
    return passes() ? test_passed : report_failed_test();
}

// Test 0 only sets the loop up. After it each picture has two numbers, the odd one for composite
// and the even one for S-video.
constexpr Test tests[] = {
    {0, [] { return run_check(check_set_up, Signal::s_video); }},
    {1, [] { return run_check(check_luma_bars, Signal::composite); }},
    {2, [] { return run_check(check_luma_bars, Signal::s_video); }},
    {3, [] { return run_check(check_colour_bars, Signal::composite); }},
    {4, [] { return run_check(check_colour_bars, Signal::s_video); }},
    {5, [] { return run_check(check_multiburst, Signal::composite); }},
    {6, [] { return run_check(check_multiburst, Signal::s_video); }},
};

// Wraps each test so that the warning follows a pass as well as a failure.
TestResult run_and_warn(TestFunction test) {
    const TestResult result = test();
    if (output_forced) warn_of_forced_output();
    return result;
}

// The note is traced only when the option is on; testing_front is read without one.
bool read_option(const char* key, const char* note = nullptr) {
    char value[80] = "";
    kolmu_param_string(key, value);
    const bool on = same_text(value, "YES") || same_text(value, "yes");
    if (on && note) trace(note);
    return on;
}

void cleanup(uint16_t) {
    // Closing comes before the message, which the return to text mode would otherwise clear. It
    // does nothing when no loop is open, so an abort between tests is fine as well.
    close_loopback();
    kolmu_print(MSG_ERROR, "TEST ABORTED !\n");
    exit_program(abort_exit_code);
}

}  // namespace

int main() {
    kolmu_register(cleanup);
    verbose = kolmu_get_verbose();
    read_module_title(80);
    read_module_name();
    // Every test reads video memory through protected mode; the log is not begun when none can run.
    if (!protected_mode_allowed()) {
        console_print(memory_manager_refusal);
        return test_failed;
    }
    retry = read_option("retry_external_tests", "External loopback test retrying is enabled\n");
    const bool append = read_option("log_append", "Log File Appending is enabled\n");
    const bool force = read_option("force_tvout", "Force TV Out is enabled\n");
    front_input = read_option("testing_front");
    open_log(append);
    // The BIOS is asked only when the option is set. The result stays false if the output was on
    // already, and no test then gives the warning.
    output_forced = force && force_tv_output();
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .invalid_test = report_unknown_test,
        .run_test = run_and_warn,
    });
}

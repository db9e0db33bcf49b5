// lcdcheck: tests the front panel's two-line character display.

#include "modules/peripheral/lcdcheck/hd44780.h"
#include "modules/peripheral/lcdcheck/messages.h"
#include "runtime/text.h"

namespace {

// The second half, out of sight until the display is shifted, is the all-pixels character.
constexpr char test_text[] =
    " Loopback Test  "
    "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";

// Both delays are passed to kolmu_delay: the first leaves the text on show before it moves, the
// second sets the pace of the shift.
constexpr uint16_t reading_ticks = 10;
constexpr uint16_t shift_ticks = 3;

// Any status other than fpd_no_answer passes. Nothing is written to the display here, so its
// contents do not matter.
TestResult check_presence() {
    fpd_open();
    return passed_if(fpd_read_status() != fpd_no_answer);
}

// Relies on check_loopback having left test_text on both lines. Each pass moves the whole display
// one column to the left; with 16 visible columns, 16 passes put the second half of the text where
// the first half was.
void shift_pixels_into_view() {
    kolmu_delay(reading_ticks);
    fpd_set_position(1, fpd_visible_columns);
    for (int i = 0; i < fpd_visible_columns; ++i) {
        fpd_shift(/*whole_display=*/true, /*right=*/false);
        kolmu_delay(shift_ticks);
    }
}

TestResult check_loopback() {
    fpd_initialise();
    for (const uint8_t line : {0, 1}) {
        fpd_set_position(line, 0);
        fpd_write_text(test_text);
    }
    // The size includes the terminator: 32 characters and a null make 33 bytes.
    char received[sizeof test_text];
    fpd_set_position(0, 0);
    fpd_read_text(received);
    // The timeout is looked at before the text, so a silent display is reported as such and not as
    // wrong text.
    if (fpd_timed_out()) return fpd_report_error(Error::no_response);
    if (!same_text(test_text, received)) return fpd_report_error(Error::wrong_text, test_text, received);

    shift_pixels_into_view();
    // The shifts talk to the display too, so the timeout is checked once more after them.
    return fpd_timed_out() ? fpd_report_error(Error::no_response) : test_passed;
}

// The loopback check comes first because it leaves the pixel characters in view. It has already
// reported its own failure, so none is reported again here.
TestResult check_pixels() {
    if (check_loopback() != test_passed) return test_failed;
    char answer[2] = "";
    kolmu_print(MSG_PROMPT, "Are all front panel pixels on? (y/[n]) ");
    kolmu_read_input(answer, 1, "YyNn");
    // Only a yes passes; an answer left empty fails, as the [n] in the prompt announces.
    return to_upper(answer[0]) == 'Y' ? test_passed : fpd_report_error(Error::pixel_failure);
}

constexpr Test tests[] = {
    {0, check_presence},
    {1, check_loopback},
    {2, check_pixels},
};

TestResult run_named_test(TestFunction test) {
    char subtest_name[32];
    kolmu_param_string("SUBTEST_NAME", subtest_name);
    return test();
}

}  // namespace

int main() {
    kolmu_register(no_cleanup);
    read_module_name(32);
    read_module_title(64);
    return run_tests({.tests = tests, .exit_rule = ExitRule::last_result, .run_test = run_named_test});
}

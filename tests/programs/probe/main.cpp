// A module whose tests each use a piece of the library or the frame and print what they got.

#include "common/allowed_list.h"
#include "common/interrupt_controller.h"
#include "common/operator.h"
#include "common/parameters.h"
#include "runtime/clock.h"
#include "runtime/command.h"
#include "runtime/file.h"
#include "runtime/poll.h"
#include "runtime/ports.h"
#include "runtime/program.h"

namespace {

// The position of a name is the number in its error code, wrong_answer being 3 in ABC04003, so a
// new name belongs at the end.
enum class Error { invalid_test, padded, both_lists, wrong_answer, refused, unlisted };

// The placeholders must match the values that the reporting call passes: "%*s" takes a width and
// then a text.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."}, {Error::padded, "%*s"},
    {Error::both_lists, "Both %s & %s"},           {Error::wrong_answer, wrong_answer_format},
    {Error::refused, "Entry %d = %X is %X"},       {Error::unlisted, "%X is not listed"},
};

// Starts false and is set by test 12 alone, so the clean-up of the other tests does not wait.
bool cleanup_waits;

void cleanup(uint16_t status) {
    if (cleanup_waits) poll_until(Timeout(1.0), [] { return false; });
    File::standard_output().print("cleanup(%X)\n", status);
}

TestResult record_and_drop() {
    kolmu_write_int(selfsense_file, "Number", 0xFFFE, Radix::decimal);
    // The nine-letter name and the blank after the key are deliberate input: the record is
    // expected in selfsens.cfg under "long".
    kolmu_write_long("selfsense.cfg", "long ", 0x89ABCDEF, Radix::hex);
    kolmu_write_string(selfsense_file, "text", " a \"b\" # c ");
    kolmu_write_string(display_file, "CPU #0:", "Found");
    kolmu_new_instance();
    kolmu_write_int(selfsense_file, "number", 7, Radix::decimal);
    kolmu_drop_test(2);
    kolmu_drop_test2(3);
    return test_passed;
}

TestResult show_parameters() {
    uint16_t number = 99;
    uint32_t long_number = 0;
    // These starting values show through when a parameter is missing. The size counts the closing
    // zero, so a longer text is cut to 11 characters.
    char text[12] = "none";
    get_switch_or_param("number", "/number", number);
    kolmu_param_string("text", text);
    kolmu_param_long("long", long_number);
    kolmu_print(MSG_PROGRESS, "%u %lX <%s> v%u\n", number, long_number, text, kolmu_get_verbose());
    return test_passed;
}

TestResult show_formats() {
    // Some values test the edges of their conversion: 1ABCDh needs 17 bits under %04X, and 9.96
    // rounds up to 10.0 and so gains a digit before the point.
    kolmu_print(MSG_PROGRESS, "%d %u %ld %04X %8.8lx|%-4d|%4d|%8.0ld|%c%%|%-5.2s|%02hX %lp %f %.1f\n", 0xFFFF,
                -1, -70000, 0x1ABCD, 0xBEEF, 5, -5, 0, 'c', "text", 10, FarPtr(0x12, 0xAB), -1.5, 9.96);
    return test_passed;
}

// The package's width key sets the length of the message: 40 gives 39 blanks and the x, and
// without the key the x stands alone.
TestResult report_padded_error() { return report_test_error(Error::padded, param_int_or("width", 0), "x"); }

TestResult ask_twice() {
    // The first answer is stored before the second question because the operands of | may be
    // evaluated in either order. With | and not ||, "Dark" is asked whatever the first answer was.
    const TestResult first = ask_yes_no("Lit", true);
    return first | ask_yes_no("Dark", false);
}

TestResult time_waits() {
    disable_interrupts();
    const int32_t start = clock_ms();
    poll_until(Timeout(1.0), [] { return false; });
    const int32_t timed_out = clock_ms();
    // Interrupts are turned off again for the second wait, whatever state the first one left, and
    // the timer's own line is masked as well, so kolmu_delay cannot count on timer interrupts
    // arriving.
    disable_interrupts();
    set_irq_masked(timer_irq, true);
    kolmu_delay(18);
    set_irq_masked(timer_irq, false);
    enable_interrupts();
    // Adding 100 before dividing by 250 lets anything from 900 to 1149 ms count as 4 quarters; 18
    // ticks of about 55 ms make 990 ms.
    kolmu_print(MSG_PROGRESS, "%ld %ld\n", (timed_out - start + 100) / 250,
                (clock_ms() - timed_out + 100) / 250);
    return test_passed;
}

TestResult exit_with_timer_armed() {
    // The timer has 30 seconds to go and is still in scope when the program exits.
    const Timeout timeout(30.0);
    exit_program(7);
}

TestResult wait_for_break() {
    const Timeout timeout(30.0);
    kolmu_print(MSG_PROGRESS, "waiting\n");
    // 1000 ticks are about 55 seconds. The Timeout runs out earlier but does not cut the delay
    // short, because nothing here polls it.
    kolmu_delay(1000);
    return test_passed;
}

TestResult check_list() {
    constexpr AllowedListCheck check = {
        {"yes_%02d", "no_%02d"}, Error::both_lists, Error::refused,
        Error::unlisted,         " = %02Xh\n",      "Actual = %02Xh\n",
    };
    // The value is fixed, so the package's yes_ and no_ keys decide the outcome; with neither list
    // present it passes.
    return check_allowed_lists(check, 0x42);
}

TestResult show_key() {
    kolmu_print(MSG_PROGRESS, "key %X\n", wait_key());
    return test_passed;
}

// The library's timer is in use when the file is made, and the clean-up waits on it.
TestResult make_file_then_wait_in_cleanup() {
    // Set before the file is made, so that a run ended during the creation also meets the waiting
    // clean-up.
    cleanup_waits = true;
    const Timeout timeout(30.0);
    return passed_if(File::create("probe.tmp").close());
}

// A buffer with a default kept by the raw service, and one read to start empty.
TestResult read_answers() {
    char kept[4] = "Y";
    kolmu_read_input(kept, 2);
    char emptied[4] = "Y";
    kolmu_read_answer(emptied);
    kolmu_print(MSG_PROGRESS, "<%s> <%s>\n", kept, emptied);
    return test_passed;
}

// Each kind of wait in turn, between lines that let a test time it.
TestResult time_each_wait() {
    kolmu_print(MSG_PROGRESS, "delay 1045\n");
    // 19 ticks of 55 ms make the announced 1045 ms.
    kolmu_delay(19);
    kolmu_print(MSG_PROGRESS, "wait 1000\n");
    wait_ms(1000);
    kolmu_print(MSG_PROGRESS, "deadline 1500\n");
    poll_until(Deadline(1500), [] { return false; });
    kolmu_print(MSG_PROGRESS, "timeout 2000\n");
    poll_until(Timeout(2.0), [] { return false; });
    kolmu_print(MSG_PROGRESS, "short waits 1000\n");
    // Ten short waits in a row make a rounding error visible: one tick too many in each would add
    // about 550 ms.
    for (int i = 0; i < 10; ++i) wait_ms(100);
    kolmu_print(MSG_PROGRESS, "short delays 550\n");
    for (int i = 0; i < 10; ++i) kolmu_delay(1);
    kolmu_print(MSG_PROGRESS, "end\n");
    return test_passed;
}

// The output of copy goes to nul so that only the probe's own lines are printed.
TestResult copy_package() { return passed_if(run_command("copy probe.pkg copy.pkg >nul")); }

constexpr Test tests[] = {
    {0, record_and_drop},
    {1, show_parameters},
    {2, show_formats},
    {3, report_padded_error},
    {4, ask_twice},
    {5, time_waits},
    {6, exit_with_timer_armed},
    {7, wait_for_break},
    {8, check_list},
    {9, show_key},
    {10, copy_package},
    {11, read_answers},
    {12, make_file_then_wait_in_cleanup},
    {13, time_each_wait},
};

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0xABC,
    .messages = error_message_table,
    .print_block = print_error_block_with_version,
};

int main() {
    // Registered before the options are read, because a bad switch ends the run there and
    // cleanup(FF) is expected even then.
    kolmu_register(cleanup);
    read_options();
    // The last test decides the exit code: with /tests 5,4 the pass of test 5 does not hide the
    // failure of test 4.
    return run_tests({.tests = tests, .exit_rule = ExitRule::last_result});
}

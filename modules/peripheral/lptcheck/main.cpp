// lptcheck: tests a parallel port through a passive or an active loopback plug.

#include "common/operator.h"
#include "common/parameters.h"
#include "modules/peripheral/lptcheck/messages.h"
#include "modules/peripheral/lptcheck/parallel_port.h"
#include "modules/peripheral/lptcheck/tests.h"

namespace {

constexpr uint8_t first_plug_test = 4;

Options options;

// Has nothing left to do, because run_on_checked_port has checked the port before calling it.
TestResult port_check_only() { return test_passed; }

TestResult retired_test() {
    kolmu_print(MSG_DETAIL, "No longer supported.  Use DOVRA.EXE.\n");
    return test_passed;
}

constexpr Test tests[] = {
    {0, self_sense},
    {1, port_check_only},
    {2, check_data_register},
    {3, check_control_register},
    {first_plug_test, check_pin_map},
    {5, check_interrupt},
    {6, retired_test},
    {first_mode_test, check_mode},  // nibble
    {8, check_mode},                // unidirectional
    {9, check_mode},                // bidirectional
    {10, check_mode},               // EPP
    {last_mode_test, check_mode},   // ECP
};

// Runs between the two attempts of a retry, after a test and as the registered cleanup, so each
// step must bear being repeated.
void cleanup(uint16_t status) {
    static volatile uint8_t unused_flag;
    kolmu_set_timeout(0.0, unused_flag);
    trace_cleanup(status);
    restore_sio_chip();
    restore_interrupt();
    // With no port address there is no device to reach.
    if (port != 0) deselect_loopback();
}

// A forgotten plug is no fault of the board, so the first failure only asks the operator to look.
TestResult run_with_retry(TestFunction test) {
    quiet_flag = true;
    const TestResult result = test();
    quiet_flag = false;
    if (result == test_passed) return result;
    // Takes back what the failed run left behind, such as a hooked interrupt, before the operator
    // touches the plug and the test starts over.
    cleanup(result);
    kolmu_print(MSG_PROMPT, "Check the parallel loopback and press a key to retry test...\n");
    wait_key();
    return test();
}

TestResult run_on_checked_port(TestFunction test) {
    // The self-sense run skips the port check; any other test runs only if that check passes.
    if (!during_self_sense() && check_port(options.auto_configure) != test_passed) return test_failed;
    // The range runs from the pin map test to the ECP test. Tests below it do without a plug, so a
    // retry would give the operator nothing to look at.
    const bool needs_plug = test_number >= first_plug_test && test_number <= last_mode_test;
    return options.retry && needs_plug ? run_with_retry(test) : test();
}

}  // namespace

int main() {
    kolmu_register(cleanup);
    options = read_options();
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::any_failure,
        .run_test = run_on_checked_port,
        .cleanup_after_test = cleanup,
    });
}

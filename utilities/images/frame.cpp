#include "utilities/images/frame.h"

#include "runtime/program.h"

namespace {

bool any_test_failed;

TestResult run_and_note_failure(TestFunction test) {
    const TestResult result = test();
    if (result == test_failed) any_test_failed = true;
    return result;
}

}  // namespace

uint8_t run_image_utility(const ImageUtility& utility) {
    kolmu_register(no_cleanup);
    verbose = kolmu_get_verbose() == 1;
    trace("Last Compiled, %s\n", utility.build_date);
    read_module_title(80);
    return run_tests({
        .tests = utility.tests,
        .exit_rule = ExitRule::any_failure,
        .invalid_test = utility.invalid_test,
        .run_test = run_and_note_failure,
    });
}

void end_run(TestResult result) {
    kolmu_report_result(result, test_number);
    exit_program(any_test_failed ? test_failed : result);
}

/*
 * Turns a Failure into a printed block, a standard error code and a call to the library.
 * report_pci_failure picks its block by the PCI call that failed, and drops a failed device search
 * while find_errors_shown is false.
 */
#include "modules/storage/aic78chk/messages.h"

#include "modules/storage/pci_adapter/checked_pci.h"

bool find_errors_shown = true;

TestResult report(const Failure& failure, ...) {
    if (failure.shown == Shown::when_verbose && !verbose) return test_failed;
    // The title is passed twice because no_devices has two %s.
    kolmu_print(MSG_ERROR, failure.title, module_title, module_title);
    va_list arguments;
    va_start(arguments, failure);
    kolmu_print_list(MSG_ERROR, failure.lines, arguments);
    va_end(arguments);
    // Number 018 in test 3 gives 06803018.
    kolmu_print(MSG_ERROR, "Standard Error Code = 068%2.2X%s\n",
                failure.blame == Blame::running_test ? test_number : self_sense_test, failure.number);
    kolmu_report_error(failure.blame == Blame::self_sense ? self_sense_test : test_number);
    return test_failed;
}

void report_pci_failure(PciCall call, const char* lines) {
    // In the order of PciCall.
    static constexpr Failure blocks[] = {
        {"004", " %s \n", "%s", Blame::running_test},
        {"005", " %s \n", "%s", Blame::running_test},
        {"006", failure::plain_title, "%s", Blame::running_test},
        {"007", failure::plain_title, "%s", Blame::running_test},
    };
    if (call != PciCall::find_device || find_errors_shown) report(blocks[static_cast<int>(call)], lines);
}

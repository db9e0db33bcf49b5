/*
 * Turns a failure into printed lines, an error code and a notice to the framework. report prints
 * the failure's own text and passes it to dac_report_error, which adds the code and returns
 * test_failed, so a caller can report and fail in one statement. report_summary takes the same
 * path with a closing line chosen by the number of the running test.
 */
#include "modules/storage/raidchk/messages.h"

#include "modules/storage/pci_adapter/checked_pci.h"

namespace {

struct Summary {
    uint8_t test;
    uint8_t number;
    const char* line;
};

// Tests 5 to 24 have one entry each. For lower numbers report_summary finds nothing and stays
// silent.
constexpr Summary summaries[] = {
    {5, 0x48, "FAILED THE DISK TEST \n"},
    {6, 0x13, "FAILED MYLEX ALL_RAM TEST \n"},
    {7, 0x14, "FAILED DRAM1 TEST \n"},
    {8, 0x15, "FAILED MYLEX NVRAM TEST \n"},
    {9, 0x16, "FAILED MYLEX TX Logic TEST \n"},
    {10, 0x17, "FAILED MYLEX TOVIC TEST \n"},
    {11, 0x18, "FAILED MYLEX HSX TEST \n"},
    {12, 0x19, "FAILED MYLEX DMA TEST \n"},
    {13, 0x1A, "FAILED  MYLEX LOOPBACK TEST \n"},
    {14, 0x1B, "FAILED SIOP Processor \n"},
    {15, 0x1C, "FAILED SIOP DATA TEST \n"},
    {16, 0x1D, "FAILED SIOP ADDRESS TEST \n"},
    {17, 0x1E, "FAILED SIOP SCRIPTS TEST\n"},
    {18, 0x1F, "FAILED SIOP LOOPBACK TEST \n"},
    {19, 0x20, "FAILED SCSI BUS TEST \n"},
    {20, 0x21, "FAILED SCSI CABLE TEST \n"},
    {21, 0x22, "FAILED SCSI PARITY TEST \n"},
    {22, 0x32, "FAILED THE CHECKSUM TEST \n"},
    {23, 0x37, "FAILED THE RAID TEST \n"},
    {24, 0x85, "FAILED THE Channel BLINK TEST \n"},
};

}  // namespace

void dac_print_subtest() { kolmu_print(MSG_ERROR, " %s \n", module_title); }

TestResult dac_report_error(const Failure& failure) {
    // The test number is part of the code: failure 13h in test 6 prints 06206013. Some failures
    // are booked under the self-sense test, whichever test is running.
    const uint8_t test = failure.notice == Notice::only_for_test_0 ? self_sense_test : test_number;
    kolmu_print(MSG_ERROR, "Standard Error Code = 062%2.2X%3.3x\n", test, failure.number);
    kolmu_report_error(test);
    // The notices add to the report above: one repeats it for the same test, the other makes a
    // second one for the self-sense test.
    if (failure.notice == Notice::twice) kolmu_report_error(test);
    if (failure.notice == Notice::also_for_test_0) kolmu_report_error(self_sense_test);
    return test_failed;
}

TestResult report(const Failure& failure, ...) {
    if (failure.title == Title::printed) dac_print_subtest();
    va_list arguments;
    va_start(arguments, failure);
    kolmu_print_list(MSG_ERROR, failure.lines, arguments);
    va_end(arguments);
    return dac_report_error(failure);
}

void report_summary() {
    for (const Summary& summary : summaries) {
        if (summary.test == test_number) report({summary.number, summary.line, Notice::twice});
    }
}

// Calls other than these two reads print nothing.
void report_pci_failure(PciCall call, const char* lines) {
    if (call == PciCall::read_word) report(failure::pci_word_read, lines);
    if (call == PciCall::read_byte) report(failure::pci_byte_read, lines);
}

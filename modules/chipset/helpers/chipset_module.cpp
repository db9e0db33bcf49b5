/*
 * Starts the chipset test programs, runs their tests, prints their errors and undoes their
 * hardware changes. The test number fetched at start goes to the test loop, which runs each test
 * with pci_error cleared beforehand and checked afterwards. Both error functions print through
 * print_block, but only one also tells the library. A fatal failure goes through chipset_cleanup
 * before its result is reported.
 */
#include "modules/chipset/helpers/chipset_module.h"

#include "common/a20.h"
#include "common/cache.h"
#include "common/flat_memory.h"
#include "common/memory_manager.h"
#include "common/parameters.h"
#include "modules/chipset/helpers/messages.h"
#include "modules/chipset/helpers/nmi_mask.h"
#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/helpers/write_probe.h"
#include "runtime/ports.h"
#include "runtime/program.h"

namespace {

constexpr size_t title_size = 80;
constexpr uint8_t no_such_test = 0xFF;

// The arguments must match the conversions in `block.lines` in order and type. Module 012h, test 3
// and error 005h give the code 01203005.
void print_block(const ErrorBlock& block, va_list arguments) {
    kolmu_print(MSG_ERROR, block.title == Title::padded ? "*** ERROR %s \n" : "*** ERROR %s\n", module_title);
    kolmu_print_list(MSG_ERROR, block.lines, arguments);
    kolmu_print(MSG_ERROR, "Standard Error Code = %03X%02X%03X\n", chipset_module.module_number, test_number,
                block.number);
}

TestResult refuse_test_number() {
    // Set before the report, so that the printed error code ends in FF001.
    test_number = no_such_test;
    return chip_report_error(error::test_out_of_range);
}

TestResult run_watching_pci_bios(TestFunction test) {
    pci_error = false;
    const TestResult result = test();
    // A test can pass although a PCI BIOS call failed on the way, so the flag overrules its
    // result.
    return pci_error ? test_failed : result;
}

}  // namespace

// The block comes by value because va_start must not be given a parameter of reference type.
TestResult chip_report_error(ErrorBlock block, ...) {
    va_list arguments;
    va_start(arguments, block);
    print_block(block, arguments);
    va_end(arguments);
    kolmu_report_error(test_number);
    return test_failed;
}

void chip_print_error(ErrorBlock block, ...) {
    va_list arguments;
    va_start(arguments, block);
    print_block(block, arguments);
    va_end(arguments);
}

void start_chipset_module(Cleanup cleanup) {
    kolmu_register(cleanup);
    read_module_title(title_size);
    verbose = library_has_switch("/V");
    test_number = kolmu_next_test();
}

void prepare_memory_tests() {
    if (!flat_init()) {
        print_memory_manager_refusal();
        fail_and_exit();
    }
    cache_save();
    a20_on();
}

uint8_t run_chipset_tests(std::span<const Test> tests) {
    const TestLoop loop = {
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .invalid_test = refuse_test_number,
        .run_test = run_watching_pci_bios,
    };
    return run_tests(loop, test_number);
}

void fail_and_exit() {
    chipset_cleanup(test_failed);
    kolmu_report_result(test_failed, test_number);
    exit_program(test_failed);
}

// The register record and the NMI flag are empty once restored, so running this after a test has
// tidied up writes no register twice. Interrupts come back last, after the registers.
void chipset_cleanup(uint16_t) {
    restore_registers();
    free_probe_buffers();
    cache_restore();
    a20_off();
    restore_nmi();
    enable_interrupts();
}

// aic78chk: tests the registers and memories of AIC-78xx PCI SCSI host adapters.

#include "modules/storage/aic78chk/adapters.h"
#include "modules/storage/aic78chk/aic78.h"
#include "modules/storage/aic78chk/memory_tests.h"
#include "modules/storage/aic78chk/messages.h"
#include "modules/storage/pci_adapter/checked_pci.h"

namespace {

// Fails without printing a block or telling the library.
TestResult unassigned_test() { return test_failed; }
TestResult invalid_test() { return report(failure::invalid_test, test_number); }

constexpr Test tests[] = {
    {0, aic78_self_sense},  {1, test_scratch_ram}, {2, unassigned_test}, {3, test_sequencer_ram},
    {4, test_accumulators}, {5, test_data_fifo},   {6, test_scb_array},
};

// Self-sense and the invalid-number report run without the controller being initialised first. For
// the other entries, the unassigned number 2 included, a failed aic78_init_controller is the
// result and the test itself does not run.
TestResult identify_and_run(TestFunction test) {
    if (test == aic78_self_sense || test == invalid_test) return test();
    return aic78_init_controller() == test_passed ? test() : test_failed;
}

void aic78_cleanup(uint16_t) {
    for (const Aic78Device& device : aic78_devices()) {
        // Without a base this would be a DMA page register.
        if (device.io_base != 0) outb(device.io_base + aic78_host_control, aic78_host_run);
    }
}

}  // namespace

int main() {
    kolmu_register(aic78_cleanup);
    // This has to be set before anything is reported: no_pci_bios is shown only when verbose, so
    // without it a missing PCI BIOS ends the program with test_failed and no message.
    verbose = kolmu_get_verbose();
    read_module_title(80);
    if (!aic78_pci_report()) return report(failure::no_pci_bios);
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .initial_exit_code = test_failed,
        .invalid_test = invalid_test,
        .run_test = identify_and_run,
    });
}

// brgcheck: tests the server chipset's KPB PCI bridges.

#include "common/parameters.h"
#include "modules/chipset/brgcheck/kpb.h"
#include "modules/chipset/brgcheck/messages.h"
#include "modules/chipset/helpers/chip_count.h"
#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/helpers/register_tests.h"
#include "modules/chipset/helpers/write_probe.h"
#include "runtime/program.h"

// Code 0x002 serves both a wrong register default and a refused revision, and 0x006 is used again
// by forwarded_write_reached_memory, so the code alone does not identify the failure.
const ChipsetModule chipset_module = {
    .module_number = 0x05A,
    .chip_name = "KPB",
    .pci_failures = PciFailures::always_reported,
    .wrong_default_error = 0x002,
    .revision_conflict_error = 0x006,
    .revision_refused_error = 0x002,
};

namespace {

constexpr char count_key[] = "number_of_bridges";

TestResult kpb_self_sense() {
    find_server_chips();
    if (!display_chip_count(kpbs)) return test_failed;
    update_record(count_key, kpbs.matches(), Radix::decimal);
    return test_passed;
}

TestResult revision_test() { return test_revisions(kpbs); }
TestResult register_test() { return test_each_chip(kpbs, kpb_test_registers); }

// One phase is enough: kpb_pam_setup sends the shadow writes to a bridge and not to a controller,
// so a written value that turns up in memory is the error.
constexpr AttributePhase forwarding_phase[] = {{
    .set_attributes = kpb_pam_setup,
    .trace_line = "Testing KMC read-only attribute.\n",
    .writable = false,
    .error = error::forwarded_write_reached_memory,
    .blocks = 1,
}};

TestResult kpb_attribute_test() {
    return run_probing_test([] { return run_attribute_phases(kpbs, forwarding_phase); },
                            error::no_memory_for_attribute_test);
}

constexpr Test tests[] = {
    {0, kpb_self_sense}, {1, revision_test}, {2, register_test}, {3, kpb_attribute_test}, {4, pci_sweep_test},
};

// Ends the program unless the bridges are as configured, or self-sense is about to record them.
void kpb_check_count() {
    find_server_chips();
    // Self-sense skips the comparison because it is the test that records the count; only a PCI
    // error stops it here.
    if (test_number == self_sense_test) {
        if (pci_error) exit_program(test_failed);
        return;
    }
    if (pci_error) fail_and_exit();
    // Starting at 0 gives the mismatch message a value to print even when the key could not be
    // read.
    uint16_t configured = 0;
    if (kolmu_param_int(count_key, configured, Radix::decimal) && configured == kpbs.matches()) return;
    chip_print_error(error::wrong_count, configured, kpbs.matches());
    fail_and_exit();
}

}  // namespace

int main() {
    start_chipset_module(chipset_cleanup);
    // Must come before the tests: apart from self-sense, they then run only with the configured
    // number of bridges present.
    kpb_check_count();
    return run_chipset_tests(tests);
}

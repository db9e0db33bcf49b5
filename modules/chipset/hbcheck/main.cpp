// hbcheck and hbcheck2: test the K7312 and the Q73JN host bridge.

#include "common/tsc.h"
#include "modules/chipset/hbcheck/host_bridge.h"
#include "modules/chipset/hbcheck/tests.h"
#include "modules/chipset/helpers/chip_count.h"
#include "modules/chipset/helpers/pci_access.h"

namespace {

// Declared ahead because the tables name it, while its body reaches the tables through `drop`.
TestResult hb_self_sense();
TestResult revision_test() { return test_revisions(bridges, host_bridge_model.revision_line); }
TestResult register_test() { return test_each_chip(bridges, hb_test_registers); }

constexpr Test tests_with_deturbo[] = {
    {0, hb_self_sense},  {1, revision_test},   {2, register_test},     {3, hb_attribute_test},
    {4, pci_sweep_test}, {5, hb_deturbo_test}, {6, hb_dram_hole_test}, {7, hb_bank_test},
};

// Without the deturbo test the later ones move up: the hole test is 5 here and 6 above, the bank
// test 6 and 7.
constexpr Test tests_without_deturbo[] = {
    {0, hb_self_sense},  {1, revision_test},     {2, register_test}, {3, hb_attribute_test},
    {4, pci_sweep_test}, {5, hb_dram_hole_test}, {6, hb_bank_test},
};

std::span<const Test> tests() {
    if (host_bridge_model.has_deturbo) return tests_with_deturbo;
    return tests_without_deturbo;
}

// Goes by function because a test's number depends on the table in use; a function that is not in
// the table drops nothing.
void drop(TestFunction function) {
    for (const Test& test : tests()) {
        if (test.run == function) kolmu_drop_test(test.number);
    }
}

TestResult hb_self_sense() {
    hb_find_bridges();
    // Has to precede the calls to bridges.first() below, which need a row.
    if (!display_chip_count(bridges)) return test_failed;
    if (!memory_reaches_16m()) drop(hb_dram_hole_test);
    if (!cpu_has_tsc()) drop(hb_deturbo_test);

    if (const char* const label = host_bridge_model.revision_label) {
        const uint8_t revision = read_revision(bridges.first());
        // A revision from a failed read must not be recorded.
        if (pci_error) return test_failed;
        kolmu_write_int(selfsense_file, label, revision, Radix::hex);
        kolmu_write_string(display_file, label, ShortText("%X", revision));
    }
    return hb_record_banks();
}

void cleanup(uint16_t status) {
    // Does nothing unless the hole test was cut short with a block still overwritten.
    abandon_dram_hole_test();
    chipset_cleanup(status);
}

}  // namespace

int main() {
    start_chipset_module(cleanup);
    prepare_memory_tests();
    // The other tests use `bridges` without filling it, so it cannot be left to self-sense.
    hb_find_bridges();
    return run_chipset_tests(tests());
}

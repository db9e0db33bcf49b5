// brgregs: checks that every ZMB bridge holds the same shared registers as the ZMA.

#include "common/parameters.h"
#include "common/pci_bios.h"
#include "modules/chipset/brgregs/messages.h"
#include "modules/chipset/brgregs/zmb.h"

namespace {

constexpr size_t title_size = 64;
constexpr char count_key[] = "zmb_count";
constexpr char count_switch[] = "/zmb";

TestResult sreg_self_sense() {
    // A missing PCI BIOS counts as zero bridges, so both cases fail before anything is written to
    // the self-sense file.
    const int count = pcibios_present() ? sreg_count_bridges() : 0;
    if (count == 0) return test_failed;
    kolmu_write_int(selfsense_file, count_key, count, Radix::decimal);
    return test_passed;
}

TestResult sreg_compare_bridge(int bridge, const SharedRegisters& zma) {
    SharedRegisters zmb;
    if (sreg_read_block(bridge, View::zmb, zmb) != test_passed) return test_failed;
    TestResult result = test_passed;
    // Runs on after a difference, so each differing register gets its own report; index 2, for
    // example, is reported as register 0x52.
    for (size_t i = 0; i < zma.size(); ++i) {
        if (zma[i] != zmb[i])
            result = report_test_error(Error::miscompare, bridge, first_shared_register + i, zma[i], zmb[i]);
    }
    return result;
}

TestResult sreg_compare_test() {
    if (!pcibios_present()) return report_test_error(Error::no_pci_bios, pci_status);
    uint16_t expected = 0;
    if (!get_switch_or_param(count_key, count_switch, expected, Radix::decimal))
        return report_test_error(Error::missing_parameter_or_switch, count_key, count_switch);
    // The parameter arrives unsigned. The cast turns 0x8000 and above negative, so 65535 becomes
    // -1 and is refused together with 0.
    if (static_cast<int16_t>(expected) <= 0) return report_test_error(Error::count_not_positive);
    const int count = sreg_count_bridges();
    if (count != expected) return report_test_error(Error::wrong_count, expected, count);

    SharedRegisters zma;
    // The order matters: sreg_read_block changes GMR1 in bridge 0, so the old values must be noted
    // first, and save_gmr1 needs the locations found by the count above.
    if (save_gmr1() != test_passed || sreg_read_block(0, View::zma, zma) != test_passed) return test_failed;
    TestResult result = test_passed;
    // Bridge 0 is compared too, this time through its ZMB view.
    for (int bridge = 0; bridge < count; ++bridge) result |= sreg_compare_bridge(bridge, zma);
    return result;
}

constexpr Test tests[] = {
    {0, sreg_self_sense},
    {1, sreg_compare_test},
};

// Registered with the library and also passed to run_tests, so it may run more than once;
// restore_gmr1 does nothing the second time.
void cleanup(uint16_t status) {
    trace_cleanup(status);
    restore_gmr1();
}

}  // namespace

int main() {
    kolmu_register(cleanup);
    verbose = kolmu_get_verbose() == 1;
    trace("Last Compiled, Thu Oct 12 14:59:15 1995\n");
    read_module_title(title_size);
    return run_tests({.tests = tests, .exit_rule = ExitRule::any_failure, .cleanup_after_test = cleanup});
}

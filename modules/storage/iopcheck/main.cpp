// iopcheck: tests the x470 JT I/O processor and the QDM RAID module behind it.

#include "common/a20.h"
#include "common/flat_memory.h"
#include "common/memory_manager.h"
#include "common/parameters.h"
#include "modules/storage/iopcheck/memory_tests.h"
#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/parity.h"
#include "modules/storage/iopcheck/processor_tests.h"
#include "modules/storage/iopcheck/qdm.h"
#include "modules/storage/iopcheck/register_tables.h"
#include "modules/storage/iopcheck/retention.h"
#include "modules/storage/iopcheck/self_sense.h"
#include "modules/storage/iopcheck/x470.h"

namespace {

constexpr uint8_t dram_retention_test = 11;

// Set once flat memory and A20 are both ready. The cleanup is registered before that, so it needs
// this flag to know whether it may touch the module.
bool flat_memory_ready;

// Turns a test into one that runs only if require_module succeeds. The test is a template
// argument, so each instance is a plain function that fits the table.
template <TestFunction test>
TestResult with_module() {
    return require_module() ? test() : test_failed;
}

TestResult open_dram_window() {
    if (!map_registers()) return test_failed;
    x470_inbound_translate.read();
    // Only the opening of the window decides this test; no DRAM contents are checked.
    return passed_if(translate_window(dram_base));
}

constexpr Test tests[] = {
    {0, self_sense},
    {1, check_revision},
    {2, with_module<test_dram_addresses>},
    {3, with_module<test_dram_patterns>},
    {4, with_module<test_sram_patterns>},
    {5, with_module<test_flash_checksum>},
    {6, scan_pci_bus},
    {7, run_self_test},
    {8, with_module<check_battery>},
    {9, with_module<test_status_port>},
    {10, with_module<test_sram_retention>},
    {dram_retention_test, with_module<test_dram_retention>},
    {12, test_configuration_and_mapped_registers},
    {13, test_messaging_registers},
    {14, with_module<open_dram_window>},
    {15, with_module<test_parity_generation>},
    {16, with_module<test_parity_check>},
};

void set_module_bit0() {
    if (flat_memory_ready) qdm_mark_tested();
}

void after_test(uint16_t) {
    // The retention test is left out here, so the module isn't marked between that test and
    // whatever follows it. The final cleanup marks it whichever test ran.
    if (test_number != dram_retention_test) set_module_bit0();
}

void cleanup(uint16_t) {
    // Covers an exit in the middle of a test that had saved registers and not yet restored them,
    // as the parity tests do.
    restore_registers();
    kolmu_print(MSG_PROGRESS, "\n");
    set_module_bit0();
}

}  // namespace

int main() {
    kolmu_register(cleanup);
    verbose = library_has_switch("/v");
    const uint8_t first_test = kolmu_next_test();
    read_module_title(80);
    read_module_name();
    if (!flat_init()) {
        print_memory_manager_refusal();
        return test_failed;
    }
    // With A20 off, address bit 20 is forced to 0 and accesses above 1 MiB can land in the wrong
    // place, so no test may start.
    if (!a20_on()) return test_failed;
    flat_memory_ready = true;
    return run_tests(
        {
            .tests = tests,
            .exit_rule = ExitRule::last_result,
            .invalid_test = report_test_out_of_range,
            .cleanup_after_test = after_test,
        },
        first_test);
}

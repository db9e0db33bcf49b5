// mccheck: tests the server chipset's KMC memory controllers.

#include "common/parameters.h"
#include "modules/chipset/helpers/chip_count.h"
#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/helpers/register_tests.h"
#include "modules/chipset/helpers/write_probe.h"
#include "modules/chipset/mccheck/address_lines.h"
#include "modules/chipset/mccheck/high_buffer.h"
#include "modules/chipset/mccheck/kmc.h"
#include "modules/chipset/mccheck/messages.h"
#include "modules/chipset/mccheck/page_tables.h"
#include "runtime/format.h"

// Ties the KMC tests together: a table of numbered tests, the parameters that they compare
// against, and the module's start and cleanup. Self-sense finds the controllers and records their
// count and bank sizes. Each later test first checks that the count still holds and runs only if
// it does. The bank test compares the configured sizes with those in the registers.
const ChipsetModule chipset_module = {
    .module_number = 0x058,
    .chip_name = "KMC",
    .pci_failures = PciFailures::reported_after_self_sense,
    .wrong_default_error = 0x002,
    .revision_conflict_error = 0x001,
    .revision_refused_error = 0x002,
};

namespace {

constexpr char count_key[] = "number_of_controllers";
// Self-sense drops the test by this number, so the table below must use the same constant.
constexpr uint8_t cache_buffer_test_number = 5;

ShortText bank_key(int row, int bank) { return ShortText("KMC%1d_BANK%1d_SIZE", row, bank); }

void record_bank_size(int row, int bank, uint16_t size) {
    const ShortText key = bank_key(row, bank);
    // An empty bank is not displayed, yet its 0 is still written below when another size was
    // configured, which resets the entry of a removed bank.
    if (size != 0)
        kolmu_write_string(display_file, ShortText("%s:", key.text()), ShortText("Size = %u MB", size));
    if (size != param_int_or(key, 0)) kolmu_write_int(selfsense_file, key, size, Radix::decimal);
}

TestResult kmc_self_sense() {
    find_server_chips();
    if (!display_chip_count(kmcs)) return test_failed;
    update_record(count_key, kmcs.matches(), Radix::decimal);

    // Only a trial: the block is returned at once, and a failure costs the cache-buffer test but
    // not self-sense.
    if (!kmc_alloc_buffer()) {
        kolmu_drop_test(cache_buffer_test_number);
        kolmu_write_string(display_file, "Warning:", "Not enough XMS memory to run some KMC tests");
    }
    kmc_release_buffer();

    const BankSizes sizes = kmc_decode_banks();
    // Checked before any size is recorded, because a failed PCI read would yield false ones.
    if (pci_error) return test_failed;
    for (int row = 0; row < ChipTable::rows; ++row) {
        for (int bank = 0; bank < kmc_bank_count; ++bank) record_bank_size(row, bank, sizes[row][bank]);
    }
    return test_passed;
}

TestResult register_test() { return test_each_chip(kmcs, kmc_test_registers); }

// The flag says whether a write must reach memory: not in the read-only phase, but in the
// read-write one.
constexpr AttributePhase attribute_phases[] = {
    {kmc_pam_read_only, "Testing %s read-only attribute.\n", false, error::read_only_block_written},
    {kmc_pam_read_write, "Testing %s read-write attribute.\n", true, error::read_write_block_unwritten},
};

TestResult kmc_attribute_test() {
    return run_probing_test([] { return run_attribute_phases(kmcs, attribute_phases); },
                            error::no_memory_for_attribute_test);
}

TestResult controller_number_test() {
    TestResult result = test_passed;
    for (const Chip& kmc : kmcs) {
        const uint8_t base = kmc_base_address(kmc);
        const uint8_t number = kmc_controller_number(kmc);
        // A mismatch does not end the loop, so each wrong controller is reported.
        if (base != number)
            result = chip_report_error(error::wrong_controller_number, base, number, kmc.device());
    }
    return result;
}

TestResult revision_test() { return test_revisions(kmcs); }

TestResult bank_test() {
    const BankSizes sizes = kmc_decode_banks();
    for (int row = 0; row < ChipTable::rows; ++row) {
        for (int bank = 0; bank < kmc_bank_count; ++bank) {
            // A missing parameter counts as 0, so a bank without one passes only if it is empty.
            const uint16_t configured = param_int_or(bank_key(row, bank), 0);
            if (configured != sizes[row][bank])
                return chip_report_error(error::wrong_bank_size, row, bank, configured, sizes[row][bank]);
        }
    }
    return test_passed;
}

TestResult kmc_check_count() {
    // The search comes first because the count below is taken from what it finds.
    find_server_chips();
    if (pci_error) return test_failed;
    uint16_t configured;
    if (!kolmu_param_int(count_key, configured, Radix::decimal))
        return chip_report_error(error::count_missing);
    if (configured != kmcs.matches())
        return chip_report_error(error::wrong_count, configured, kmcs.matches());
    return test_passed;
}

// The test is a template argument, so each wrapper is a plain function that fits the table.
template <TestFunction test>
TestResult after_count_check() {
    return kmc_check_count() == test_passed ? test() : test_failed;
}

// Self-sense alone goes without the count check, since it records the count that the check reads.
constexpr Test tests[] = {
    {0, kmc_self_sense},
    {1, after_count_check<register_test>},
    {2, after_count_check<kmc_attribute_test>},
    {3, after_count_check<controller_number_test>},
    {4, after_count_check<kmc_address_line_test>},
    {cache_buffer_test_number, after_count_check<kmc_cache_buffer_test>},
    {6, after_count_check<revision_test>},
    {7, after_count_check<bank_test>},
};

void cleanup(uint16_t status) {
    chipset_cleanup(status);
    free_page_tables();
    kmc_release_buffer();
}

}  // namespace

int main() {
    start_chipset_module(cleanup);
    prepare_memory_tests();
    return run_chipset_tests(tests);
}

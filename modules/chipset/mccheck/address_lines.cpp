#include "modules/chipset/mccheck/address_lines.h"

#include "common/cache.h"
#include "common/flat_memory.h"
#include "modules/chipset/helpers/nmi_mask.h"
#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/mccheck/gaps.h"
#include "modules/chipset/mccheck/high_buffer.h"
#include "modules/chipset/mccheck/messages.h"
#include "modules/chipset/mccheck/page_tables.h"
#include "runtime/ports.h"

namespace {

constexpr int first_line = 22;
constexpr int last_line = 35;
constexpr uint32_t probed_dword = 0x300000;

constexpr uint64_t weight(int line) { return uint64_t{1} << line; }
constexpr uint32_t high_half(uint64_t address) { return address >> 32; }
constexpr uint32_t low_half(uint64_t address) { return address; }

// While memory is not where it was, neither a handler nor DOS may run: both can live above 1 MiB.
struct MemoryMoved : PciReportsHeld, InterruptsOff {
    MemoryMoved() { mask_nmi(); }
    // The bases go after this body, in reverse order: first interrupts return, then the held PCI
    // failures are printed. Swapping the bases would print them with interrupts still off.
    ~MemoryMoved() { restore_nmi(); }
};

// 2^line bytes in all from 1 MiB up, so that the memory above 1 MiB answers that much higher.
constexpr Gaps gaps_for(int line) {
    return {.low_start = 1,
            .low_size = 1,
            .mid_start = 2,
            .mid_size = 1,
            .high_start = 3,
            .high_end = 1u << (line - 20)};
}

// With the gaps half set, the alias would be somebody else's memory: `access` then does not run.
template <typename Access>
void with_gaps(int line, Access access) {
    kpb_clear_ranges();
    // Needs a KMC in the table, which controller_ready checks before either test begins.
    kmc_set_gaps(kmcs.first(), gaps_for(line));
    if (!pci_error) access();
    // Runs even when `access` was skipped, so that half-set gaps are undone too.
    restore_registers();
}

TestResult compare_dword(ErrorBlock block, int line, uint32_t expected, uint32_t actual) {
    if (actual == expected) return test_passed;
    const uint64_t alias = weight(line) + probed_dword;
    // The block must take the line, the alias in two halves, the expected value, the alias again
    // and the actual value.
    return chip_report_error(block, line, high_half(alias), low_half(alias), expected, high_half(alias),
                             low_half(alias), actual);
}

TestResult test_dword(int line) {
    const uint32_t window = map_small_page(weight(line) + probed_dword);
    trace("Testing address line %u at address %8.8lx0\n", line, low_half(weight(line) >> 4));

    uint32_t through_alias = 0;
    uint32_t in_memory;
    {
        const MemoryMoved memory_moved;
        const uint32_t saved = linear_read_dword(probed_dword);
        with_gaps(line, [&] {
            paged_write_dword(window, 0, line, page_directory_pointers());
            through_alias = paged_read_dword(window, 0, page_directory_pointers());
            paged_write_dword(window, 0, ~line, page_directory_pointers());
        });
        in_memory = linear_read_dword(probed_dword);
        linear_write_dword(probed_dword, saved);
    }
    // After a PCI failure the alias may never have been used, so comparing would blame the address
    // line wrongly.
    if (pci_error) return test_failed;
    const TestResult result = compare_dword(error::alias_not_read_back, line, line, through_alias);
    return result | compare_dword(error::alias_missed_memory, line, ~line, in_memory);
}

TestResult test_buffer(int line, uint32_t buffer) {
    // A buffer this high would carry out of the line under test. The memory at 1 MiB stands in for it, and
    // the buffer keeps that memory's contents meanwhile.
    const bool relocated = line < 31 && buffer + high_buffer_bytes > weight(line);
    const uint64_t alias = weight(line) + (relocated ? extended_memory_start : buffer);
    kolmu_print(MSG_PROGRESS, "\rTesting %luKB cache memory buffer at address 0x%8.8lX %8.8lX\r",
                high_buffer_bytes / 1024, high_half(alias), low_half(alias));
    const uint32_t window = map_large_pages(alias, high_buffer_bytes);

    PagedTestResult outcome = PagedTestResult::passed;
    {
        const MemoryMoved memory_moved;
        if (relocated) flat_move(extended_memory_start, buffer, high_buffer_bytes);
        // Changed cache lines must reach memory while their addresses still lead there; written
        // back later, they would land elsewhere.
        flush_processor_cache();
        with_gaps(line, [&] {
            outcome = paged_memory_test(window, high_buffer_bytes, page_directory_pointers());
            // The same holds for lines cached under the alias, which must be written out before
            // with_gaps removes it.
            flush_processor_cache();
        });
        // The move is reversed only after the registers are restored, when both addresses mean the
        // usual memory again.
        if (relocated) flat_move(buffer, extended_memory_start, high_buffer_bytes);
    }
    // `outcome` also stays at passed when the access was skipped, so pci_error decides.
    if (outcome == PagedTestResult::passed) return passed_if(!pci_error);
    // Turns the window address into the physical one: a mismatch 40h into the window, with the
    // alias at 500000h, is reported at 500040h.
    const uint64_t address = alias + (mismatch_info.address - window);
    return chip_report_error(outcome == PagedTestResult::ascending_mismatch ? error::ascending_mismatch
                                                                            : error::descending_mismatch,
                             high_half(address), low_half(address), mismatch_info.expected,
                             mismatch_info.actual);
}

bool controller_ready() {
    trace_gaps();
    if (kmcs.empty()) chip_report_error(error::no_kmc);
    return !kmcs.empty();
}

bool page_tables_ready() {
    if (allocate_page_tables()) return true;
    chip_report_error(error::no_page_tables, page_tables_bytes);
    return false;
}

template <typename LineTest>
TestResult test_lines_until_failure(LineTest test) {
    for (int line = first_line; line <= last_line; ++line) {
        if (test(line) != test_passed) return test_failed;
    }
    return test_passed;
}

}  // namespace

TestResult kmc_address_line_test() {
    if (!controller_ready() || !page_tables_ready()) return test_failed;
    // With the cache on, the dword could be read back from the cache without reaching memory.
    cache_disable();
    const TestResult result = test_lines_until_failure(test_dword);
    free_page_tables();
    return result;
}

TestResult kmc_cache_buffer_test() {
    if (!controller_ready()) return test_failed;
    const auto buffer = kmc_alloc_buffer();
    if (!buffer) return test_failed;
    // Stands if the page tables cannot be had; the buffer is still released below.
    TestResult result = test_failed;
    if (page_tables_ready()) {
        result = test_lines_until_failure([&](int line) { return test_buffer(line, *buffer); });
        kolmu_print(MSG_PROGRESS, "\r%78s\r", "");
        free_page_tables();
    }
    // A failed release fails the test even when every line passed.
    return kmc_release_buffer() ? result : test_failed;
}

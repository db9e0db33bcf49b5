/*
 * Tests DRAM parity by setting the processor's parity mode and watching the parity error bit in
 * its status register. Both tests prepare the range, save the parity control register, change it
 * and restore it before they report. The generation test expects an error after each mismatched
 * read, while the check test expects none over a whole fill and verify.
 */
#include "modules/storage/iopcheck/parity.h"

#include "common/flat_memory.h"
#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/ranges.h"
#include "modules/storage/iopcheck/x470.h"

namespace {

// 0x100 bytes are 64 dwords. With two passes of 16 values each, that makes 2048 writes and reads.
constexpr Range default_range = {0, 0x100};
constexpr int values_per_pass = 16;

struct Pass {
    const char* name;
    uint32_t generate;
    uint32_t check;
    uint32_t first_value;
};

constexpr Pass passes[] = {{"ODD", parity_odd, parity_even, 1}, {"EVEN", parity_even, parity_odd, 3}};

bool parity_error_seen() { return x470_atu_status.read() & atu_status_parity_error; }

std::optional<Range> prepare(RangeKeys keys) {
    const auto size = configure_dram_from_package();
    if (!size) return std::nullopt;
    const auto range = read_range(keys, parity_base, *size, default_range);
    return range && map_dram_for_parity() ? range : std::nullopt;
}

// Each step appends two one bits to the value. From 1 come 1, 7, 31 and so on, with an odd number
// of ones; from 3 come 3, 15, 63, up to 0xFFFFFFFF, with an even number.
bool raises_errors(uint32_t address, const Pass& pass) {
    uint32_t value = pass.first_value;
    for (int i = 0; i < values_per_pass; ++i, value = value * 4 + 3) {
        x470_parity_control.write(pass.generate);
        linear_write_dword(address, value);
        x470_parity_control.write(pass.check);
        // The value is ignored; the read is there to make the hardware check the parity.
        linear_read_dword(address);
        if (!parity_error_seen()) return false;
        // Setting the bit clears it. Otherwise the error of this round would still be seen in the
        // next, and a missing one would go unnoticed.
        x470_atu_status.set_bits(atu_status_parity_error);
    }
    return true;
}

}  // namespace

TestResult test_parity_generation() {
    const auto range = prepare(parity_keys);
    if (!range) return test_failed;
    if (!during_self_sense()) kolmu_print(MSG_PROGRESS, "Testing QDM DRAM Parity ...");
    save_register(x470_parity_control);
    for (uint32_t offset = range->start; offset < range->end; offset += 4) {
        for (const Pass& pass : passes) {
            if (raises_errors(parity_base + offset, pass)) continue;
            restore_registers();
            kolmu_print(MSG_PROGRESS, "\n");
            return report_test_error(Error::parity_not_generated, pass.name, offset);
        }
    }
    restore_registers();
    if (!during_self_sense()) kolmu_print(MSG_PROGRESS, "\n");
    return test_passed;
}

TestResult test_parity_check() {
    const auto range = prepare(dram_keys);
    if (!range) return test_failed;
    // Has to come before the write, so that the original value is the one restored.
    save_register(x470_parity_control);
    x470_parity_control.write(parity_even);
    x470_parity_control.read();
    // Drops an error left from earlier, which would otherwise fail this test.
    x470_atu_status.set_bits(atu_status_parity_error);

    const uint32_t start = parity_base + range->start;
    const uint32_t end = parity_base + range->end;
    kolmu_print(MSG_PROGRESS, "Testing QDM DRAM Parity from location %lXh - %lXh  ", start, end);
    linear_fill_inverted(start, end);
    kolmu_print(MSG_PROGRESS, " \n");
    // The result of the comparison is ignored, since only the parity bit decides here.
    linear_verify_inverted(start, end);

    const bool error = parity_error_seen();
    restore_registers();
    if (!error) return test_passed;
    // Subtracting the local base turns the processor's address into an offset within the DRAM.
    return report_test_error(Error::parity_error, "EVEN ",
                             x470_parity_error_address.read() - parity_local_base);
}

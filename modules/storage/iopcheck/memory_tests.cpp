/*
 * Tests the module's DRAM, SRAM and flash through flat memory, with the range and expected values
 * taken from the package. A prepare routine or map_flash has to succeed before the memory is
 * touched. The address test fills the whole DRAM range and then verifies it, which destroys the
 * contents, while the pattern tests save and restore each dword. Pattern tests and checksums cut
 * their work into stretches that flat_call runs in protected mode. A mismatch travels back through
 * the shared mismatch_info, from which the error is built.
 */
#include "modules/storage/iopcheck/memory_tests.h"

#include <algorithm>

#include "common/flat_memory.h"
#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/qdm.h"
#include "modules/storage/iopcheck/x470.h"
#include "runtime/format.h"

namespace {

// The steps also limit how much is done in one visit to protected mode, so that progress can be
// shown between visits.
constexpr uint32_t dram_progress_step = 0x1000;
constexpr uint32_t flash_progress_step = 0x10000;

class Patterns {
public:
    // The package's, or else the three usual ones.
    Patterns() {
        // Numbering starts at 00 and reading stops at the first gap: with 00, 01 and 03 present,
        // only two patterns are used. A single pattern from the package already replaces the whole
        // default set, because the count then drops to 1.
        size_t read = 0;
        while (read < std::size(values_) &&
               kolmu_param_long(ShortText("qdm_memory_pattern_%02d", read), values_[read]))
            ++read;
        if (read > 0) count_ = read;
    }

    // The span points into this object, which has to outlive each job that uses it.
    std::span<const uint32_t> all() const { return {values_, count_}; }

private:
    uint32_t values_[20] = {0xA5A5A5A5, 0x00000000, 0xFFFFFFFF};
    size_t count_ = 3;
};

// Dwords that are worked on in one visit to protected mode.
struct Stretch {
    uint32_t address;
    uint32_t dwords;
};

// From that offset up to the next multiple of `step`, or to the range's end.
Stretch stretch_at(uint32_t base, uint32_t offset, Range range, uint32_t step) {
    // Needs an offset below the range's end, or the subtraction wraps. At offset 0x1FF8 with a
    // step of 0x1000, 8 bytes remain to the boundary, which gives 2 dwords. Rounding up makes a
    // remainder of 1 to 3 bytes a full dword, so the callers' loops always advance, but the last
    // dword can reach past the end.
    return {base + offset, (std::min(range.end - offset, step - offset % step) + 3) / 4};
}

struct PatternJob {
    Stretch stretch;
    std::span<const uint32_t> patterns;
    // Bits that take part in the comparison: all 32 for the DRAM, the low 8 for the SRAM.
    uint32_t compared_bits;
};

// Runs in protected mode. Every dword gets its contents back, so an abort between two jobs loses nothing.
uint32_t run_pattern_job(const void* context) {
    const auto& [stretch, patterns, compared_bits] = *static_cast<const PatternJob*>(context);
    for (uint32_t left = stretch.dwords, address = stretch.address; left > 0; --left, address += 4) {
        const uint32_t saved = flat_load<uint32_t>(address);
        for (const uint32_t pattern : patterns) {
            flat_store(address, pattern);
            const uint32_t actual = flat_load<uint32_t>(address);
            if (((actual ^ pattern) & compared_bits) == 0) continue;
            // The contents go back before the early return too, so a failing dword is restored
            // like a good one.
            flat_store(address, saved);
            // The address is absolute, and both values are masked so that the error shows only the
            // bits that were compared.
            mismatch_info = {pattern & compared_bits, actual & compared_bits, address};
            return false;
        }
        flat_store(address, saved);
    }
    return true;
}

// False fills `mismatch_info`.
bool holds_patterns(const PatternJob& job) { return flat_call(run_pattern_job, &job); }

TestResult report_pattern_mismatch(const char* name, uint32_t base) {
    // Ends the progress line, which is rewritten in place with a carriage return, before the error
    // is printed.
    kolmu_print(MSG_PROGRESS, "\n");
    return report_test_error(Error::memory, name, mismatch_info.address - base, mismatch_info.expected,
                             mismatch_info.actual);
}

// Runs in protected mode.
uint32_t sum_bytes(const void* context) {
    const auto& stretch = *static_cast<const Stretch*>(context);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < stretch.dwords; ++i) {
        const uint32_t dword = flat_load<uint32_t>(stretch.address + 4 * i);
        // The shifts bind tighter than the masks, and the top byte needs no mask because the type
        // is unsigned. 0x04030201 adds 1 + 2 + 3 + 4 = 10.
        sum += (dword & 0xFF) + (dword >> 8 & 0xFF) + (dword >> 16 & 0xFF) + (dword >> 24);
    }
    return sum;
}

}  // namespace

std::optional<Range> prepare_dram() {
    const auto size = configure_dram_from_package();
    if (!size) return std::nullopt;
    const auto range = read_range(dram_keys, dram_base, *size);
    // The window is moved only once the range is known to be valid.
    return range && map_dram() ? range : std::nullopt;
}

std::optional<Range> prepare_sram() {
    // The sizing writes the SRAM, so the range is checked against the size that the package expects first.
    const auto expected = required_number(sram_size_key);
    if (!expected) return std::nullopt;
    const auto range = read_range(sram_keys, sram_base, uint32_t{*expected} * kilobyte);
    if (!range || !map_sram_and_status()) return std::nullopt;
    // Sizing needs the SRAM mapped, so it follows the mapping. Its result is compared in
    // kilobytes, the unit of the package's value.
    const uint16_t size = qdm_size_sram();
    if (size == *expected) return range;
    report_test_error(Error::size_mismatch, "SRAM", *expected, size);
    return std::nullopt;
}

void write_dram(Range range) {
    kolmu_print(MSG_PROGRESS, "Writing to QDM DRAM locations %lXh - %lXh  ", range.start, range.end);
    linear_fill_inverted(dram_base + range.start, dram_base + range.end);
    kolmu_print(MSG_PROGRESS, " \n");
}

TestResult verify_dram(Range range, const char* name) {
    kolmu_print(MSG_PROGRESS, "Verifying QDM DRAM locations %lXh - %lXh", range.start, range.end);
    const bool good = linear_verify_inverted(dram_base + range.start, dram_base + range.end);
    kolmu_print(MSG_PROGRESS, " \n");
    if (good) return test_passed;
    return report_test_error(Error::memory, name, mismatch_info.address, mismatch_info.expected,
                             mismatch_info.actual);
}

TestResult test_dram_addresses() {
    const auto range = prepare_dram();
    if (!range) return test_failed;
    // The whole range is written before any of it is checked. If two addresses reach the same
    // cell, the later write replaces the earlier value and the check finds it; checking each dword
    // straight after its write would miss that.
    write_dram(*range);
    return verify_dram(*range, "DRAM");
}

TestResult test_dram_patterns() {
    const auto range = prepare_dram();
    if (!range) return test_failed;
    const Patterns patterns;
    for (uint32_t offset = range->start; offset < range->end;) {
        // Progress appears only at multiples of 0x1000, so a range that starts between two of them
        // shows none until the next.
        for (size_t i = 0; i < patterns.all().size() && offset % dram_progress_step == 0; ++i)
            kolmu_print(MSG_PROGRESS, " \rTesting patterns at QDM DRAM location: %lXh", offset);
        const Stretch stretch = stretch_at(dram_base, offset, *range, dram_progress_step);
        if (!holds_patterns({stretch, patterns.all(), UINT32_MAX})) {
            kolmu_print(MSG_PROGRESS, " \rTesting Pattern %lXh at QDM DRAM location %lXh",
                        mismatch_info.expected, mismatch_info.address - dram_base);
            return report_pattern_mismatch("DRAM", dram_base);
        }
        offset += 4 * stretch.dwords;
    }
    kolmu_print(MSG_PROGRESS, "\n");
    x470_window_base.write(register_window);
    return test_passed;
}

TestResult test_sram_patterns() {
    const auto range = prepare_sram();
    if (!range) return test_failed;
    const Patterns patterns;
    for (uint32_t offset = range->start; offset < range->end; offset += 4) {
        // One dword and one pattern per job, so the progress line can name the pattern and the old
        // contents return after each.
        for (const uint32_t& pattern : patterns.all()) {
            kolmu_print(MSG_PROGRESS, " \rTesting Pattern %02Xh at QDM SRAM location %04Xh", pattern, offset);
            // The SRAM is one byte wide.
            if (!holds_patterns({{sram_base + offset, 1}, {&pattern, 1}, 0xFF}))
                return report_pattern_mismatch("SRAM", sram_base);
        }
    }
    kolmu_print(MSG_PROGRESS, "\n");
    return test_passed;
}

uint16_t sum_flash(Range range, bool show_progress) {
    uint16_t sum = 0;
    for (uint32_t offset = range.start; offset < range.end;) {
        if (show_progress && offset % flash_progress_step == 0) {
            kolmu_print(MSG_PROGRESS, " \rCalculating FLASH Checksum from %04lXh to %04lXh ...", range.start,
                        range.end);
        }
        const Stretch stretch = stretch_at(flash_base, offset, range, flash_progress_step);
        // The total wraps at 16 bits, so the way the range is split doesn't change it: 0xFFF0 plus
        // 0x25 gives 0x0015. The sum of one stretch, at most 0x4000 dwords, fits easily in 32
        // bits.
        sum += flat_call(sum_bytes, &stretch);
        offset += 4 * stretch.dwords;
    }
    return sum;
}

TestResult test_flash_checksum() {
    // Read before the flash is mapped, so a missing parameter ends the test without touching the
    // module.
    const auto expected = required_number(checksum_key);
    if (!expected) return test_failed;
    const auto range = read_range(flash_keys, flash_base, flash_size);
    if (!range || !map_flash()) return test_failed;
    const uint16_t sum = sum_flash(*range, true);
    kolmu_print(MSG_PROGRESS, " \nCalculated FLASH Checksum: %04Xh   \n", sum);
    return sum == *expected ? test_passed : report_test_error(Error::flash_checksum, *expected, sum);
}

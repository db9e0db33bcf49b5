/*
 * Compares two snapshots of a space cell by cell and describes the changes outside the allowed
 * spans.
 */
#include "tests/support/range_sweep.h"

#include "sim/machine/error.h"

void PrintTo(const RangeCase& range, std::ostream* out) { *out << range.name << ": " << range.lines; }

std::string changes_outside(std::span<const uint8_t> before, std::span<const uint8_t> after,
                            const std::vector<CellSpan>& allowed) {
    const auto may_change = [&](uint64_t cell) {
        // The end is exclusive: a span of 0x10 to 0x20 lets cell 0x1F change but not 0x20.
        return std::ranges::any_of(
            allowed, [&](const CellSpan& span) { return cell >= span.start && cell < span.end; });
    };
    if (std::ranges::equal(before, after)) return "";
    // Bounds the text when a whole range was overwritten; later changes go unlisted.
    constexpr int most_shown = 8;
    std::string changes;
    int shown = 0;
    for (size_t cell = 0; cell < std::min(before.size(), after.size()) && shown < most_shown; ++cell) {
        if (before[cell] == after[cell] || may_change(cell)) continue;
        changes += sim::format("%08zX: %02X became %02X\n", cell, before[cell], after[cell]);
        ++shown;
    }
    return changes;
}

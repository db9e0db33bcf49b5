// Sweeps over the address ranges that programs take from their packages: a range that ends at the top of its
// space, one that passes it, an empty one and the largest that the setting holds.
#pragma once

#include "tests/support/fixture.h"

// One range to try: the package lines that give it, and the key that the program's parameter error names
// when it must refuse the range (empty when it must use it).
struct RangeCase {
    std::string name;
    std::string lines;
    std::string refused_key;

    bool refused() const { return !refused_key.empty(); }
};

void PrintTo(const RangeCase& range, std::ostream* out);

// Cells [start, end) of a space.
struct CellSpan {
    uint64_t start;
    uint64_t end;
};

// The cells that changed between `before` and `after` outside every span of `allowed`, as a few lines of text
// that say where; empty when none did.
std::string changes_outside(std::span<const uint8_t> before, std::span<const uint8_t> after,
                            const std::vector<CellSpan>& allowed = {});

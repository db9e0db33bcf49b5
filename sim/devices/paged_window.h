// PAE paging for a range of linear addresses. Unicorn takes a linear address for the physical one, so a board
// whose program pages puts this over the range; it walks the program's own tables while paging is on.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class PagedWindow : public Device {
public:
    PagedWindow(Board& board, uint32_t base, uint32_t bytes);

    // The chipset's view of a 36-bit physical address: the 32-bit one that it reaches, or nothing.
    // At first, addresses from 4 GiB up reach nothing.
    std::function<std::optional<uint32_t>(uint64_t physical)> decode;

private:
    std::optional<uint32_t> resolve(uint32_t linear);
    uint64_t read_entry(uint64_t table, uint32_t index, uint32_t linear);

    Board& board_;
    Memory::Id window_;
};

}  // namespace sim

// DOS's chain of memory control blocks, kept in the board's memory where programs can walk it.
#pragma once

#include "sim/machine/memory.h"

namespace sim {

class Arena {
public:
    static constexpr uint16_t first_block = 0x0200;
    static constexpr uint16_t owned_by_itself = 0xFFFF;

    explicit Arena(Memory& memory);

    // Segments are those of the memory behind the control block. All of these throw DosError.
    uint16_t allocate(uint16_t paragraphs, uint16_t owner);
    void free(uint16_t segment);
    void free_all_of(uint16_t owner);
    void set_owner(uint16_t segment, uint16_t owner);
    uint16_t size_of(uint16_t segment);
    uint16_t largest_free();

private:
    struct Block {
        uint16_t segment;
        uint16_t owner;
        uint16_t paragraphs;
    };

    std::vector<Block> blocks();  // with free neighbours joined
    void store(const Block& block);

    Memory& memory_;
};

}  // namespace sim

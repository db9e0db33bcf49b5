/*
 * Keeps a chain of DOS memory blocks in the simulated memory itself, each with a one-paragraph
 * header before it. Allocating and freeing walk the chain afresh through blocks(), which checks
 * the marks and joins neighbouring free blocks in its result. Freeing only clears the owner;
 * allocate() writes the joined size back when it takes such a block.
 */
#include "sim/dos/arena.h"

#include "sim/dos/dos_error.h"

namespace sim {
namespace {

constexpr uint16_t arena_end = Memory::base_memory_end / 16;
constexpr uint16_t nobody = 0;
constexpr uint32_t owner_field = 1, size_field = 3;

uint32_t header_of(uint16_t segment) { return (segment - 1) * 16; }

}  // namespace

Arena::Arena(Memory& memory) : memory_(memory) {
    store({first_block + 1, nobody, arena_end - first_block - 1});
}

void Arena::store(const Block& block) {
    // Z marks the block that ends at arena_end, and blocks() stops there.
    memory_.write8(header_of(block.segment), block.segment + block.paragraphs == arena_end ? 'Z' : 'M');
    memory_.write16(header_of(block.segment) + size_field, block.paragraphs);
    set_owner(block.segment, block.owner);
}

void Arena::set_owner(uint16_t segment, uint16_t owner) {
    memory_.write16(header_of(segment) + owner_field, owner);
}

uint16_t Arena::size_of(uint16_t segment) { return memory_.read16(header_of(segment) + size_field); }

std::vector<Arena::Block> Arena::blocks() {
    std::vector<Block> blocks;
    // The 1 is for the next block's header. The sum is 32 bits wide, so a damaged size runs past
    // arena_end instead of wrapping round.
    for (uint32_t segment = first_block + 1;; segment += size_of(segment) + 1) {
        const uint8_t mark = memory_.read8(header_of(segment));
        if (segment > arena_end || (mark != 'M' && mark != 'Z')) throw DosError::arena_damaged;
        const Block block{uint16_t(segment), memory_.read16(header_of(segment) + owner_field),
                          size_of(segment)};
        if (block.owner == nobody && !blocks.empty() && blocks.back().owner == nobody) {
            // Joining 10h and 20h paragraphs gives 31h, as the second header becomes usable space.
            blocks.back().paragraphs += block.paragraphs + 1;
        } else {
            blocks.push_back(block);
        }
        if (mark == 'Z') return blocks;
    }
}

uint16_t Arena::allocate(uint16_t paragraphs, uint16_t owner) {
    for (const Block& block : blocks()) {
        if (block.owner != nobody || block.paragraphs < paragraphs) continue;
        store({block.segment, owner == owned_by_itself ? block.segment : owner, paragraphs});
        // Taking 40h of 100h paragraphs leaves a free block of BFh, 41h further on. One spare
        // paragraph leaves a block of size 0, just a header.
        if (block.paragraphs > paragraphs) {
            store({uint16_t(block.segment + paragraphs + 1), nobody,
                   uint16_t(block.paragraphs - paragraphs - 1)});
        }
        return block.segment;
    }
    throw DosError::out_of_memory;
}

void Arena::free(uint16_t segment) {
    for (const Block& block : blocks()) {
        // The test of the owner makes a second free of the same block fail.
        if (block.segment == segment && block.owner != nobody) return set_owner(segment, nobody);
    }
    throw DosError::bad_block;
}

void Arena::free_all_of(uint16_t owner) {
    for (const Block& block : blocks()) {
        if (block.owner == owner) set_owner(block.segment, nobody);
    }
}

uint16_t Arena::largest_free() {
    uint16_t largest = 0;
    for (const Block& block : blocks()) {
        if (block.owner == nobody) largest = std::max(largest, block.paragraphs);
    }
    return largest;
}

}  // namespace sim

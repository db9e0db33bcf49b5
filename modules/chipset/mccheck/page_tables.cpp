/*
 * Builds a PAE pointer table and a single directory inside one allocated block. All four pointers
 * lead to that directory, so each GiB of linear space repeats the first. Both map functions
 * rewrite it from entry 0 on, so only the latest mapping may be used.
 */
#include "modules/chipset/mccheck/page_tables.h"

#include "runtime/far.h"

namespace {

constexpr uint32_t small_page_bytes = 0x1000;
constexpr uint32_t large_page_bytes = 0x200000;
constexpr uint32_t entry_bytes = 8;
constexpr uint32_t directory_entries = 512;
constexpr uint32_t pointer_entries = 4;
constexpr uint32_t pointer_table_bytes = pointer_entries * entry_bytes;
constexpr uint32_t small_window = 0x100000;

constexpr uint32_t page_present = 0x01;
constexpr uint32_t writable_page = page_present | 0x02;
constexpr uint32_t writable_large_page = writable_page | 0x80;

FarPtr block;

// Goes strictly upward: 0x1000 with a unit of 0x1000 gives 0x2000. The unit must be a power of
// two.
uint32_t next_multiple(uint32_t address, uint32_t unit) { return (address & ~(unit - 1)) + unit; }

uint32_t directory() { return next_multiple(block.linear(), small_page_bytes); }

void set_entry(uint32_t table, uint32_t index, uint64_t entry) {
    const FarPtr address = FarPtr::from_linear(table + index * entry_bytes);
    far_write_dword(address, entry);
    far_write_dword(address + 4, entry >> 32);
}

}  // namespace

bool allocate_page_tables() {
    block = far_alloc(page_tables_bytes);
    if (!block) return false;
    for (uint32_t i = 0; i < pointer_entries; ++i)
        set_entry(page_directory_pointers(), i, directory() | page_present);
    return true;
}

void free_page_tables() {
    far_free(block);
    block = {};
}

// In front of the directory where its alignment leaves room, else behind it.
uint32_t page_directory_pointers() {
    // The next multiple of 32 lies up to 32 bytes into the block and the table takes 32 more,
    // hence twice its size.
    if (directory() - block.linear() < 2 * pointer_table_bytes) return directory() + small_page_bytes;
    return next_multiple(block.linear(), pointer_table_bytes);
}

// The directory doubles as the page table of the first 2 MiB, at the price of linear page 0.
uint32_t map_small_page(uint64_t physical) {
    set_entry(directory(), 0, directory() | writable_page);
    for (uint32_t i = 1; i < directory_entries; ++i)
        set_entry(directory(), i, i * small_page_bytes | writable_page);
    // Must follow the loop, which has mapped entry 256 onto itself. The low 12 bits hold flags, so
    // the physical address has to be page-aligned.
    set_entry(directory(), small_window / small_page_bytes, physical | writable_page);
    return small_window;
}

uint32_t map_large_pages(uint64_t physical, uint32_t bytes) {
    const uint32_t offset = physical % large_page_bytes;
    set_entry(directory(), 0, writable_large_page);
    // For 0x40000 bytes at 0x1001F0000 the offset is 0x1F0000 and the sum 0x230000, so entries 1
    // and 2 map 0x100000000 and 0x100200000, and the result is 0x3F0000.
    for (uint32_t mapped = 0; mapped < offset + bytes; mapped += large_page_bytes)
        set_entry(directory(), 1 + mapped / large_page_bytes,
                  (physical - offset + mapped) | writable_large_page);
    return large_page_bytes + offset;
}

// PAE page tables in conventional memory, through which real mode reaches 36-bit addresses.
#pragma once

#include <stdint.h>

constexpr uint16_t page_tables_bytes = 0x2000;

// False when DOS has no room.
bool allocate_page_tables();
void free_page_tables();

// The value for CR3.
uint32_t page_directory_pointers();

// Both map the first MiB onto itself and return the linear address at which `physical` appears: the one for a
// single page, the other for a range.
uint32_t map_small_page(uint64_t physical);
uint32_t map_large_pages(uint64_t physical, uint32_t bytes);

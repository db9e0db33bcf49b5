/*
 * Reaches real-mode memory by segment and offset, and gets and frees blocks of DOS's memory.
 * Single accesses need only FS, which is scratch. The copy, fill and compare routines also borrow
 * ES, and must put it back because compiled code relies on it.
 */
#include "runtime/far.h"

#include "runtime/dos.h"
#include "runtime/program.h"

namespace {

template <typename T>
T load(FarPtr address) {
    T value;
    // The address goes through a 32-bit register, so the offset is widened with zeros: stray upper
    // bits would reach past the 64 KB limit of the segment.
    asm volatile("movw %1, %%fs\n mov %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(address.segment), "r"(uint32_t{address.offset})
                 : "memory");
    return value;
}

template <typename T>
void store(FarPtr address, T value) {
    asm volatile("movw %1, %%fs\n mov %0, %%fs:(%2)"
                 :
                 : "q"(value), "r"(address.segment), "r"(uint32_t{address.offset})
                 : "memory");
}

}  // namespace

uint8_t far_read_byte(FarPtr address) { return load<uint8_t>(address); }
uint16_t far_read_word(FarPtr address) { return load<uint16_t>(address); }
uint32_t far_read_dword(FarPtr address) { return load<uint32_t>(address); }
void far_write_byte(FarPtr address, uint8_t value) { store(address, value); }
void far_write_word(FarPtr address, uint16_t value) { store(address, value); }
void far_write_dword(FarPtr address, uint32_t value) { store(address, value); }

void far_copy(FarPtr destination, FarPtr source, uint16_t bytes) {
    // The copy runs upward, so where the ranges overlap the destination must lie below the source:
    // copying 3 bytes from offset 0 to offset 1 would repeat the first byte.
    asm volatile(
        "pushw %%es\n movw %3, %%es\n movw %4, %%fs\n"
        "rep movsb %%fs:(%%si), %%es:(%%di)\n"
        "popw %%es"
        : "+D"(destination.offset), "+S"(source.offset), "+c"(bytes)
        : "r"(destination.segment), "r"(source.segment)
        : "memory");
}

void far_fill(FarPtr destination, uint8_t value, uint16_t bytes) {
    asm volatile("pushw %%es\n movw %3, %%es\n rep stosb\n popw %%es"
                 : "+D"(destination.offset), "+c"(bytes)
                 : "a"(value), "r"(destination.segment)
                 : "memory");
}

bool far_equal(FarPtr first, FarPtr second, uint16_t bytes) {
    // With a count of 0 the compare instruction does not run and leaves the zero flag as it was,
    // so the result would be chance.
    if (bytes == 0) return true;
    bool equal;
    asm volatile(
        "pushw %%es\n movw %4, %%es\n movw %5, %%fs\n"
        "repe cmpsb %%es:(%%di), %%fs:(%%si)\n"
        "popw %%es"
        : "=@ccz"(equal), "+D"(first.offset), "+S"(second.offset), "+c"(bytes)
        : "r"(first.segment), "r"(second.segment)
        : "memory");
    return equal;
}

bool far_copy_text(FarPtr destination, FarPtr source, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t character = far_read_byte(source + i);
        // The last byte of the room gets the terminator whatever the source holds. With size 4,
        // ABC fits and gives true; ABCD arrives as ABC and gives false.
        far_write_byte(destination + i, i + 1 < size ? character : 0);
        if (character == 0) return true;
    }
    return false;
}

FarPtr far_alloc(uint32_t bytes) {
    // This is FFFFh paragraphs of 16 bytes, the most that BX can ask for; a larger request would
    // be cut to its low 16 bits.
    constexpr uint32_t largest_block = 0xFFFF0;
    if (bytes > largest_block || ended_by_dos()) return {};
    Registers registers(dos_allocate);
    // Rounds up to whole paragraphs: 17 bytes take 2.
    registers.bx = (bytes + 15) / 16;
    return call_dos(registers) ? FarPtr(registers.ax, 0) : FarPtr{};
}

void far_free(FarPtr block) {
    if (!block || ended_by_dos()) return;  // DOS has freed it, and may give it out again
    Registers registers(dos_free);
    registers.es = block.segment;
    call_dos(registers);
}

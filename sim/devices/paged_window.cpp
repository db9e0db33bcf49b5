/*
 * Lays a window over a range of memory and translates each access to it through the running
 * processor's PAE page tables and then through decode. resolve walks the tables with read_entry,
 * and the access goes on to the board's memory at the resulting address. Where decode gives
 * nothing, reads return all ones and writes are dropped.
 */
#include "sim/devices/paged_window.h"

namespace sim {
namespace {

constexpr uint32_t cr0_paging = 0x80000000, cr4_pae = 0x20;
constexpr uint64_t entry_present = 0x01, entry_large_page = 0x80;
constexpr uint64_t small_frame = 0xFFFFFF000, large_frame = 0xFFFE00000;

}  // namespace

PagedWindow::PagedWindow(Board& board, uint32_t base, uint32_t bytes) : board_(board) {
    decode = [](uint64_t physical) {
        return physical >> 32 ? std::nullopt : std::optional<uint32_t>(physical);
    };
    // A physical address inside the window must not come back to it.
    const auto beneath = [=, this](uint32_t address) {
        // Unsigned wrap lets one comparison test both ends, as an address below base becomes a
        // huge number. window_ is looked up at the time of the access, after map has returned it.
        return address - base < bytes ? window_ : Memory::everything;
    };
    window_ = board.memory.map(
        base, bytes,
        [=, this](uint32_t offset, int size) {
            const auto address = resolve(base + offset);
            return address ? board_.memory.read(*address, size, beneath(*address)) : UINT32_MAX;
        },
        [=, this](uint32_t offset, int size, uint32_t value) {
            if (const auto address = resolve(base + offset))
                board_.memory.write(*address, size, value, beneath(*address));
        });
}

uint64_t PagedWindow::read_entry(uint64_t table, uint32_t index, uint32_t linear) {
    Memory& memory = board_.memory;
    const uint32_t address = table + 8 * index;
    // The tables are read beneath the window too, so one that lies inside it is not itself
    // translated.
    const uint64_t entry =
        uint64_t{memory.read(address + 4, 4, window_)} << 32 | memory.read(address, 4, window_);
    if (!(entry & entry_present)) throw RunError(format("page fault at %08Xh", linear));
    return entry;
}

std::optional<uint32_t> PagedWindow::resolve(uint32_t linear) {
    // The address goes back as it is here, without passing through decode.
    if (!board_.running() || !(board_.running_processor().control_register(0) & cr0_paging)) return linear;
    const Processor& processor = board_.running_processor();
    if (!(processor.control_register(4) & cr4_pae)) throw RunError("paging without PAE is not modelled");

    // C0401234h uses entry 3 here, then directory entry 2, table entry 1 and offset 234h.
    const uint64_t pointer = read_entry(processor.control_register(3) & ~0x1F, linear >> 30, linear);
    const uint64_t directory_entry = read_entry(pointer & small_frame, linear >> 21 & 0x1FF, linear);
    // A large page ends the walk and keeps 21 offset bits, so for the same address the offset is
    // 1234h.
    if (directory_entry & entry_large_page)
        return decode((directory_entry & large_frame) | (linear & 0x1FFFFF));
    const uint64_t entry = read_entry(directory_entry & small_frame, linear >> 12 & 0x1FF, linear);
    return decode((entry & small_frame) | (linear & 0xFFF));
}

}  // namespace sim

/*
 * Serves the physical address space from a list of windows in which the newest that touches an
 * address answers. DRAM, the text screen and the ROM are windows too, all onto one block of host
 * memory. read and write look up the window for an access and go to its storage or its handler.
 * regions() boils the same list down to page-aligned pieces for the processors. Changes to the
 * list, the DRAM size or the gate call on_layout_change, so that those pieces can be fetched anew.
 */
#include "sim/machine/memory.h"

#include <sys/mman.h>

#include <cstring>
#include <set>

#include "sim/machine/error.h"

namespace sim {
namespace {

constexpr uint64_t page = 4096;
constexpr uint64_t address_space = uint64_t{1} << 32;
constexpr uint32_t text_screen = 0xB8000;

}  // namespace

Memory::Memory() {
    // Reserves the largest size at once, so set_size never moves the cells and pointers into them
    // stay good.
    cells_ = static_cast<uint8_t*>(mmap(nullptr, largest_size, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    if (cells_ == MAP_FAILED) throw RunError("no host memory for the board");
    // Extended memory has to be the first window: set_size finds it at the front of the list and
    // changes its length.
    map_storage(mib, cells().subspan(mib));
    map_storage(0, cells().first(base_memory_end));
    map_storage(text_screen, cells().subspan(text_screen, 32 * kib));
    map_storage(rom_start, cells().subspan(rom_start, mib - rom_start), false);
    // Not zeros, so that a program that relies on memory it never wrote shows it.
    memset(cells_, 0xCC, base_memory_end);
    memset(cells_ + rom_start, 0xFF, mib - rom_start);
}

Memory::~Memory() { munmap(cells_, largest_size); }

void Memory::set_size(uint32_t bytes) {
    if (bytes < mib || bytes > largest_size || bytes % mib != 0) throw RunError("unsupported memory size");
    size_ = bytes;
    windows_.front()->bytes = bytes - mib;
    layout_changed();
}

Memory::Id Memory::map(uint32_t base, uint32_t bytes, Reader read, Writer write) {
    return add({.base = base, .bytes = bytes, .read = std::move(read), .write = std::move(write)});
}

Memory::Id Memory::map_storage(uint32_t base, std::span<uint8_t> storage, bool writable) {
    return add({.base = base, .bytes = storage.size(), .storage = storage.data(), .writable = writable});
}

Memory::Id Memory::add(Window window) {
    window.id = next_id_++;
    windows_.push_back(std::make_shared<Window>(std::move(window)));
    layout_changed();
    return windows_.back()->id;
}

void Memory::unmap(Id id) {
    std::erase_if(windows_, [&](const auto& window) { return window->id == id; });
    layout_changed();
}

void Memory::set_a20(bool open) {
    // Setting the gate to the state it has already would make the processors remap for nothing.
    if (open == a20_open_) return;
    a20_open_ = open;
    layout_changed();
}

void Memory::layout_changed() {
    if (on_layout_change) on_layout_change();
}

// The topmost window that touches the range.
std::shared_ptr<Memory::Window> Memory::find(uint64_t address, uint64_t bytes, Id beneath) const {
    // Ids grow along the list, so the walk from the back meets the newest window first, and
    // `beneath` passes over that window and all later ones.
    for (size_t i = windows_.size(); i-- > 0;) {
        const Window& window = *windows_[i];
        const bool touches = address < window.base + window.bytes && address + bytes > window.base;
        if (touches && window.id < beneath) return windows_[i];
    }
    return nullptr;
}

uint32_t Memory::read(uint32_t address, int size, Id beneath) {
    // Two bytes give FFFFh, four give FFFFFFFFh.
    const uint32_t all_ones = UINT32_MAX >> (32 - 8 * size);
    // The shared pointer keeps the window alive even if its own handler unmaps it during the call.
    const auto window = find(address, size, beneath);
    if (!window) return all_ones;
    const uint64_t offset = address - window->base;
    // An access that sticks out of the window is split, and each byte finds its own window. A word
    // at 9FFFFh takes its low byte from base memory and its high byte from whatever answers at
    // A0000h.
    if (address < window->base || offset + size > window->bytes) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) value |= read(address + i, 1, beneath) << 8 * i;
        return value;
    }
    if (!window->storage) return window->read ? window->read(offset, size) & all_ones : all_ones;
    uint32_t value = 0;
    memcpy(&value, window->storage + offset, size);
    return value;
}

void Memory::write(uint32_t address, int size, uint32_t value, Id beneath) {
    const auto window = find(address, size, beneath);
    if (!window) return;
    const uint64_t offset = address - window->base;
    if (address < window->base || offset + size > window->bytes) {
        for (int i = 0; i < size; ++i) write(address + i, 1, value >> 8 * i & 0xFF, beneath);
    } else if (window->storage && window->writable) {
        memcpy(window->storage + offset, &value, size);
    } else if (window->write) {
        // Read-only storage ends up here too, but map_storage sets no write handler, so the ROM
        // ignores writes.
        window->write(offset, size, value);
    }
}

std::vector<uint8_t> Memory::read_bytes(uint32_t address, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) byte = read8(address++);
    return bytes;
}

void Memory::write_bytes(uint32_t address, std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) write8(address++, byte);
}

std::string Memory::read_text(uint32_t address) {
    // Without a terminator the text ends after 64 KiB.
    std::string text;
    while (text.size() < 64 * kib && read8(address) != 0) text += static_cast<char>(read8(address++));
    return text;
}

void Memory::write_text(uint32_t address, const std::string& text) {
    write_bytes(address, {reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1});
}

std::vector<Memory::Region> Memory::regions() const {
    // DRAM goes by the megabyte, so that the gate and a small window remap little.
    std::set<uint64_t> edges = {address_space};
    for (uint64_t edge = mib; edge <= size_; edge += mib) edges.insert(edge);
    for (const auto& window : windows_) {
        for (const uint64_t edge : {window->base, window->base + window->bytes}) {
            // Both page boundaries around an edge go in, so a page that a window covers in part
            // becomes a region of its own. A window of 20h bytes at 200010h cuts out 200000h to
            // 201000h, which then gets no storage.
            edges.insert({edge / page * page, std::min(address_space, (edge + page - 1) / page * page)});
        }
    }
    // The first region starts at 0; an edge there would make an empty one.
    edges.erase(0);

    std::vector<Region> regions;
    uint64_t base = 0;
    for (const uint64_t end : edges) {
        Region region{base, end - base, nullptr, true};
        const auto window = find(base, end - base, everything);
        // With the gate closed, 100000h means 0, so such a region goes through read and write,
        // where the address is gated.
        const bool aliased = base < size_ && gated(base) != base;
        if (window && window->storage && !aliased && window->base <= base &&
            end <= window->base + window->bytes) {
            region.storage = window->storage + (base - window->base);
            region.writable = window->writable;
        }
        regions.push_back(region);
        base = end;
    }
    return regions;
}

}  // namespace sim

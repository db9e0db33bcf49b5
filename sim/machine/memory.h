// The physical address space: DRAM, and windows laid over it. What nothing answers reads FFh.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sim {

constexpr uint32_t kib = 1024;
constexpr uint32_t mib = 1024 * kib;

struct FarAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;

    static FarAddress from_packed(uint32_t value) { return {uint16_t(value >> 16), uint16_t(value)}; }
    uint32_t packed() const { return uint32_t{segment} << 16 | offset; }
    uint32_t linear() const { return segment * 16 + offset; }
};

class Memory {
public:
    static constexpr uint32_t base_memory_end = 0xA0000;
    static constexpr uint32_t rom_start = 0xE0000;
    static constexpr uint32_t largest_size = 256 * mib;

    Memory();
    ~Memory();

    // The top of DRAM, in whole megabytes; 16 at first.
    uint32_t size() const { return size_; }
    void set_size(uint32_t bytes);

    // The cells themselves, past every window and the A20 gate. Those from rom_start to 1 MiB are the BIOS
    // ROM.
    std::span<uint8_t> cells() { return {cells_, size_}; }

    // A window hides DRAM and earlier windows. Code cannot run from a page that handlers serve even in part.
    using Id = int;
    using Reader = std::function<uint32_t(uint32_t offset, int size)>;
    using Writer = std::function<void(uint32_t offset, int size, uint32_t value)>;
    Id map(uint32_t base, uint32_t bytes, Reader read, Writer write);  // a null handler is the open bus
    Id map_storage(uint32_t base, std::span<uint8_t> storage, bool writable = true);  // fast; no handlers
    void unmap(Id id);

    bool a20_open() const { return a20_open_; }
    void set_a20(bool open);

    // An access of 1, 2 or 4 bytes, as a bus master makes it. With `beneath`, only what that window hides
    // answers.
    static constexpr Id everything = INT32_MAX;
    uint32_t read(uint32_t address, int size, Id beneath = everything);
    void write(uint32_t address, int size, uint32_t value, Id beneath = everything);

    uint8_t read8(uint32_t address) { return read(address, 1); }
    uint16_t read16(uint32_t address) { return read(address, 2); }
    uint32_t read32(uint32_t address) { return read(address, 4); }
    void write8(uint32_t address, uint8_t value) { write(address, 1, value); }
    void write16(uint32_t address, uint16_t value) { write(address, 2, value); }
    void write32(uint32_t address, uint32_t value) { write(address, 4, value); }
    std::vector<uint8_t> read_bytes(uint32_t address, size_t count);
    void write_bytes(uint32_t address, std::span<const uint8_t> bytes);
    std::string read_text(uint32_t address);
    void write_text(uint32_t address, const std::string& text);  // with its terminator

    // Where a processor's access ends up, past the A20 gate.
    uint32_t gated(uint32_t address) const { return a20_open_ ? address : address & ~mib; }

    // How a processor maps the space: pages that it may touch directly, and the rest through read and write.
    struct Region {
        uint64_t base;
        uint64_t bytes;
        uint8_t* storage;
        bool writable;
        auto operator<=>(const Region&) const = default;
    };
    std::vector<Region> regions() const;
    std::function<void()> on_layout_change;

private:
    struct Window {
        Id id;
        uint64_t base;
        uint64_t bytes;
        uint8_t* storage = nullptr;
        bool writable = true;
        Reader read;
        Writer write;
    };

    Id add(Window window);
    void layout_changed();
    std::shared_ptr<Window> find(uint64_t address, uint64_t bytes, Id beneath) const;

    uint8_t* cells_;
    uint32_t size_ = 16 * mib;
    bool a20_open_ = false;
    Id next_id_ = 0;
    std::vector<std::shared_ptr<Window>> windows_;
};

}  // namespace sim

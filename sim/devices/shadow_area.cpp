/*
 * Maps one window of memory and decides for each byte whether DRAM, the option ROM, both or
 * neither answers. The chips' claims are asked for again at each access, so a changed attribute
 * register counts at once. Reads and writes are claimed separately.
 */
#include "sim/devices/shadow_area.h"

namespace sim {
namespace {

using Access = ChipsetChip::Access;

// Claims go by blocks of 16 KB: offset 5000h is in block 1. An empty list claims nothing.
bool claimed(const std::vector<const ChipsetChip*>& chips, Access access, uint32_t offset) {
    return std::ranges::any_of(
        chips, [=](const ChipsetChip* chip) { return chip->claims(access, offset / (16 * kib)); });
}

}  // namespace

ShadowArea::ShadowArea(Board& board) : dram(board.memory.cells().subspan(base, bytes)), option_rom(bytes) {
    for (uint32_t offset = 0; offset < bytes; ++offset) {
        // The two patterns have different periods, which tells the sources apart: offset 1000
        // holds 247 in the ROM and 36 in DRAM.
        option_rom[offset] = offset % 251;
        dram[offset] = offset % 241;
    }
    board.memory.map(
        base, bytes,
        [this](uint32_t offset, int size) {
            // The highest byte is fetched first, so the lowest offset ends up in the low bits. An
            // access across a block border may mix two sources.
            uint32_t value = 0;
            while (size-- > 0) value = value << 8 | read(offset + size);
            return value;
        },
        [this](uint32_t offset, int size, uint32_t value) {
            for (; size > 0; --size, value >>= 8) write(offset++, value);
        });
}

// Two chips that both answer pull each other's bits down.
uint8_t ShadowArea::read(uint32_t offset) const {
    const bool from_dram = claimed(memory_controllers, Access::read, offset);
    const bool from_bus = bus_bridges.empty() ? !from_dram : claimed(bus_bridges, Access::read, offset);
    return (from_dram ? dram[offset] : 0xFF) & (from_bus ? option_rom[offset] : 0xFF);
}

void ShadowArea::write(uint32_t offset, uint8_t value) {
    if (claimed(memory_controllers, Access::write, offset)) {
        dram[offset] = value;
    } else if (!bus_bridges.empty() && !claimed(bus_bridges, Access::write, offset)) {
        // A write that the bus claims changes nothing here and is not counted, as the bus side is
        // a ROM.
        ++unclaimed_writes_;
    }
}

void ShadowArea::record_state(MachineState& state) const {
    // A hash stands for the 64 KB, so a changed byte shows without a copy in the state.
    state["shadow RAM"] =
        std::hash<std::string_view>()({reinterpret_cast<const char*>(dram.data()), dram.size()});
    state["unclaimed writes"] = unclaimed_writes_;
}

}  // namespace sim

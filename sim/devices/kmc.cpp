/*
 * Sets up the registers of a memory controller and uses them to map physical addresses to places
 * in DRAM. decode reads the gap registers afresh through gaps_of on each call, so a changed
 * register counts from the next call. An address in an enabled gap has no DRAM, and a reclaimed
 * gap moves what lies above it down.
 */
#include "sim/devices/kmc.h"

namespace sim {
namespace {

constexpr uint8_t mid_gap_register = 0x78, low_gap_register = 0x7C;
constexpr uint8_t high_gap_start_register = 0x88, high_gap_end_register = 0x8C;

struct Gap {
    bool enabled;
    bool reclaimed;
    uint64_t first_mib;
    uint64_t end_mib;
};

// Sizes are stored less one. The mid gap's start is split, with bits 4-7 as its low digit and bits
// 16-27 above; its initial F0h gives 15 to 16 MiB, not enabled.
std::array<Gap, 3> gaps_of(const Kmc& kmc) {
    const uint32_t low = kmc.get(low_gap_register), mid = kmc.get(mid_gap_register);
    const uint32_t high = kmc.get(high_gap_start_register);
    const uint32_t mid_start = (mid >> 12 & 0xFFF0) | (mid >> 4 & 0xF);
    return {{
        {bool(low & 0x800), bool(low & 0x400), low >> 20, (low >> 20) + (low & 0x1F) + 1},
        {bool(mid & 0x8000), bool(mid & 0x200), mid_start, mid_start + (mid >> 10 & 0x1F) + 1},
        {bool(high >> 31), bool(high >> 30 & 1), high & 0xFFFF, kmc.get(high_gap_end_register, 2) + 1},
    }};
}

}  // namespace

// The row limits are running totals: 1, 2, 2, 2 units of 4 MiB make two rows of 4 MiB and two
// empty ones.
Kmc::Kmc(Board& board, uint8_t number, uint8_t bus)
    : ChipsetChip(board, {bus, uint8_t(0x14 + number)}, settings::kmc_device_id, memory_class,
                  {
                      {0x04, 0x00800000, 0x00000140},
                      {base_address_register, number * 0x1000u, 0},
                      {0x48, 0x1400u + number * 0x100, 0},
                      {0x4C, 0x00000409, 0x00000480},
                      {0x54, 0x00000000, 0x08000000},
                      {0x58, 0x11000000, 0x33222300},
                      {attribute_register, number == 0 ? 0x11113311u : 0, 0x33333333},
                      {row_limit_register, 1 << 16, 0},
                      {row_limit_register + 4, 2 << 16, 0},
                      {row_limit_register + 8, 2 << 16, 0},
                      {row_limit_register + 12, 2 << 16, 0},
                      {mid_gap_register, 0x000000F0, 0x0FFFFEF0},
                      {low_gap_register, 0xFD000003, 0xFFF00C1F},
                      {high_gap_start_register, 0x00000FE0, 0xC000FFFF},
                      {high_gap_end_register, 0x00000FEB, 0x0000FFFF},
                      {0xA4, 0x00FEC001, 0x0FFFF001},
                      {0xB8, 0x0000000A, 0xF000FFFF},
                      {0xBC, 0x00000001, 0x00000001},
                      {memory_error_command_register, 0x00000004, 0x00000007},
                      {system_error_command_register, 0x00000080, 0x00000380},
                      {0xC8, 0x00000005, 0x0000001F},
                  }),
      memory_(board.memory) {
    cleared_by_one[memory_error_status_register] = 0x03;
}

void Kmc::move_identity() {
    // Copies the identity before the next step clears it.
    define(0x04, 4, get(0x00), 0);
    set(0x00, 4, 0);
}

std::optional<uint32_t> Kmc::decode(uint64_t physical) const {
    physical &= ~address_lines_stuck_low;
    uint64_t address = physical;
    for (const Gap& gap : gaps_of(*this)) {
        // Compares the unshifted address, so one gap's shift can't affect the test for another.
        if (!gap.enabled || physical / mib < gap.first_mib) continue;
        if (physical / mib < gap.end_mib) return {};
        // With a gap from 15 to 16 MiB reclaimed, 1000010h becomes F00010h.
        if (gap.reclaimed) address -= (gap.end_mib - gap.first_mib) * mib;
    }
    if (address >= memory_.size()) return {};
    return address;
}

}  // namespace sim

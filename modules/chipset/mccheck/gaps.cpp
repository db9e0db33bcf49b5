/*
 * Programs the KMC's low, mid and high gaps from values in MiB, and wipes the address ranges that
 * the KPBs claim. kmc_set_gaps hands each gap to its own setter, which packs the values into that
 * register's fields. Every write goes through change_register, which takes the bits to clear and
 * then the bits to set, so that restore_registers can undo it.
 */
#include "modules/chipset/mccheck/gaps.h"

#include "common/module.h"
#include "modules/chipset/helpers/pci_access.h"

namespace {

constexpr uint16_t kpb_top_of_memory_register = 0x40;
constexpr uint16_t low_gap_register = 0x7C;  // in a KPB, the frame buffer range
constexpr uint32_t low_gap_fields = 0xFFF0001F;
constexpr uint32_t low_gap_enable = 0x0800;
constexpr uint32_t low_gap_reclaim = 0x0400;
constexpr uint16_t mid_gap_register = 0x78;
constexpr uint32_t mid_gap_fields = 0x0FFF7CF0;
constexpr uint32_t mid_gap_enable = 0x8000;
constexpr uint32_t mid_gap_reclaim = 0x0200;
constexpr uint16_t high_gap_start_register = 0x88;
constexpr uint16_t high_gap_end_register = 0x8C;
constexpr uint32_t high_gap_address = 0x0000FFFF;
constexpr uint32_t high_gap_enable = 0x80000000;
constexpr uint32_t high_gap_reclaim = 0x40000000;

// Both chips have registers at the first four offsets, which lets trace_gaps_of read either kind.
constexpr uint16_t kpb_range_registers[] = {low_gap_register, mid_gap_register, high_gap_start_register,
                                            high_gap_end_register, kpb_top_of_memory_register};

// The ranges of every bridge and the gaps of a controller are changed together, then restored together.
constexpr size_t kmc_gap_registers = 4;  // the low and mid gaps, and the high gap's start and end
// kpb_clear_ranges touches five registers on each bridge and kmc_set_gaps up to four on one
// controller; without room for both, some change could not be undone.
static_assert(saved_on_each_chip(std::size(kpb_range_registers)) + kmc_gap_registers <= most_saved_registers);

void set_low_gap(const Chip& kmc, uint32_t start, uint32_t size) {
    if (size == 0) return change_register(kmc.location, low_gap_register, low_gap_enable, 0);
    // The start sits from bit 20 up and the size less one in bits 0 to 4, so a gap holds 1 to 32
    // MiB. A start of 16 and a size of 2 set 0x01000C01.
    change_register(kmc.location, low_gap_register, low_gap_fields,
                    start << 20 | (size - 1) | low_gap_enable | low_gap_reclaim);
}

void set_mid_gap(const Chip& kmc, uint32_t start, uint32_t size) {
    if (size == 0) return kmc_close_mid_gap(kmc);
    // The start is split: its low four bits go to bits 4 to 7, the rest from bit 16 up. Start
    // 0x123 gives 0x00120030; a size of 4 adds 0x0C00, and with the enable and reclaim bits the
    // register gets 0x00128E30.
    const uint32_t split_start = (start << 12 & 0x0FFF0000) | (start << 4 & 0xF0);
    change_register(kmc.location, mid_gap_register, mid_gap_fields,
                    split_start | (size - 1) << 10 | mid_gap_enable | mid_gap_reclaim);
}

void set_high_gap(const Chip& kmc, uint32_t start, uint32_t end) {
    // An equal start and end still make a gap of 1 MiB. Switching off clears the enable bit alone;
    // the old addresses stay.
    if (start > end) return change_register(kmc.location, high_gap_start_register, high_gap_enable, 0);
    change_register(kmc.location, high_gap_start_register, high_gap_address,
                    start | high_gap_enable | high_gap_reclaim);
    change_register(kmc.location, high_gap_end_register, high_gap_address, end);
}

void trace_gaps_of(const ChipTable& chips, const char* kind, const char* low_gap_name) {
    for (const Chip& chip : chips) {
        const auto show = [&](const char* name, uint16_t offset) {
            trace("    %s = %8.8lX\n", name, pci_read_checked(chip.location, offset));
        };
        trace("%s = %u\n", kind, chip.row);
        show(low_gap_name, low_gap_register);
        show("Mid Gap Range Register", mid_gap_register);
        show("Hi  Gap Start Address ", high_gap_start_register);
        show("Hi  Gap End   Address ", high_gap_end_register);
    }
}

}  // namespace

void kmc_set_gaps(const Chip& kmc, const Gaps& gaps) {
    set_low_gap(kmc, gaps.low_start, gaps.low_size);
    set_mid_gap(kmc, gaps.mid_start, gaps.mid_size);
    set_high_gap(kmc, gaps.high_start, gaps.high_end);
}

void kmc_close_mid_gap(const Chip& kmc) {
    change_register(kmc.location, mid_gap_register, mid_gap_enable, 0);
}

void kpb_clear_ranges() {
    for (const Chip& kpb : kpbs) {
        for (const uint16_t offset : kpb_range_registers)
            change_register(kpb.location, offset, UINT32_MAX, 0);
    }
}

void trace_gaps() {
    if (!verbose) return;
    trace_gaps_of(kmcs, "KMC", "Low Gap Range Register");
    trace_gaps_of(kpbs, "KPB", "Frame Buffer Range Reg");
}

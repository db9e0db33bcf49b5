// The tests that show the bridge steering memory writes: the attribute map and the DRAM hole.

#include "common/flat_memory.h"
#include "common/system_services.h"
#include "modules/chipset/hbcheck/host_bridge.h"
#include "modules/chipset/hbcheck/messages.h"
#include "modules/chipset/hbcheck/tests.h"
#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/helpers/write_probe.h"

namespace {

constexpr uint16_t get_memory_size = 0xE801;
// 15 MiB in KiB: 15 * 1024 = 15360 = 0x3C00.
constexpr uint16_t kib_from_1m_to_16m = 0x3C00;

constexpr uint32_t hole_start = 0xF00000;
constexpr uint32_t hole_end = 0x1000000;
// One probe at the start of each 64 KiB gives 16 probes from 15 to 16 MiB.
constexpr uint32_t hole_probe_step = 0x10000;

// The block whose contents are in `probe_buffers.saved` and may have been overwritten.
std::optional<uint32_t> block_at_risk;

// Clears all the enables, then sets those for reading, so writes no longer reach the shadow
// memory.
void pam_set_read_only(const Chip& bridge) {
    change_register(bridge.location, attribute_register, attribute_enables, attribute_read_enables);
}

void pam_set_read_write(const Chip& bridge) {
    change_register(bridge.location, attribute_register, 0, attribute_enables);
}

// The flag says whether a write is expected to change the block, and the error is the one for the
// opposite outcome.
constexpr AttributePhase attribute_phases[] = {
    {pam_set_read_only, "Testing %s read-only attribute.\n", false, error::read_only_block_written},
    {pam_set_read_write, "Testing %s read-write attribute.\n", true, error::read_write_block_unwritten},
};

// The complement differs from the saved contents in each byte, so a write that gets through cannot
// go unnoticed. flat_move takes the source first.
void write_complement(uint32_t address) {
    probe_buffers.fill_work_with_complement();
    flat_move(probe_buffers.work.linear(), address, probe_bytes);
}

// Reads into the work buffer and so destroys the complement there; that is why write_complement
// fills it anew each time.
bool block_unchanged(uint32_t address) {
    flat_move(address, probe_buffers.work.linear(), probe_bytes);
    return probe_buffers.work_equals_saved();
}

// What is wrong with the block, or null. The caller restores it.
const ErrorBlock* probe_hole(PciLocation bridge, uint32_t address) {
    flat_move(address, probe_buffers.saved.linear(), probe_bytes);
    // A failed read has ended the program; a refused save has failed the test.
    const auto saved = save_register(bridge, hb_dram_hole_register);
    if (!saved) return nullptr;
    // Only the hole field is cleared; the register's other bits keep their values through both
    // writes.
    const uint32_t hole_off = *saved & ~hb_dram_hole_field;
    // Noted before the first write, so that cleanup can put the block back if the test is cut
    // short.
    block_at_risk = address;

    pci_write_checked(bridge, hb_dram_hole_register, hole_off | hb_dram_hole_at_15m);
    write_complement(address);
    // The hole must be off before reading back, or the read would not show what the memory holds.
    pci_write_checked(bridge, hb_dram_hole_register, hole_off);
    if (!block_unchanged(address)) return &error::hole_leaks;
    // The second write shows that turning the hole off really opens the memory again. An unchanged
    // block now means the hole stayed.
    write_complement(address);
    return block_unchanged(address) ? &error::hole_stays : nullptr;
}

// The register first: the hole may still be in the way.
void restore_block() {
    restore_registers();
    flat_move(probe_buffers.saved.linear(), *block_at_risk, probe_bytes);
    // Cleared last: if the copy is interrupted, abandon_dram_hole_test still finds the block and
    // repeats it.
    block_at_risk.reset();
}

TestResult probe_whole_hole() {
    for (uint32_t address = hole_start; address < hole_end && !bridges.empty() && !pci_error;
         address += hole_probe_step) {
        kolmu_print(MSG_PROGRESS, "%40s\r", "");
        kolmu_print(MSG_PROGRESS, "Testing Memory at location %06lXH", address);
        const ErrorBlock* const fault = probe_hole(bridges.first().location, address);
        // The block goes back before a failure is reported, and before the next address reuses the
        // `saved` buffer.
        restore_block();
        if (fault) {
            kolmu_print(MSG_PROGRESS, "\n");
            return chip_report_error(*fault, address);
        }
    }
    kolmu_print(MSG_PROGRESS, "\n");
    return test_passed;
}

}  // namespace

TestResult hb_attribute_test() {
    return run_probing_test([] { return run_attribute_phases(bridges, attribute_phases); },
                            error::no_memory_for_attribute_test);
}

// AX holds the KiB between 1 and 16 MiB, so a gap or less memory below 16 MiB gives a smaller
// value and false.
bool memory_reaches_16m() {
    Registers registers(get_memory_size);
    call_system_services(registers);
    return registers.ax == kib_from_1m_to_16m;
}

TestResult hb_dram_hole_test() {
    // Self-sense drops the test on the same condition; run all the same, it fails here.
    if (!memory_reaches_16m()) return chip_report_error(error::less_than_16m);
    return run_probing_test(probe_whole_hole, error::no_memory_for_hole_test);
}

void abandon_dram_hole_test() {
    if (!block_at_risk) return;
    restore_block();
    kolmu_print(MSG_PROGRESS, "\n");
}

/*
 * Checks that the x470's writable register bits hold what is written to them. Three tables give
 * the registers and their writable bits, and test_register runs the patterns over one entry and
 * then restores it. The first failure ends a table and is reported with the register's name and
 * offset. Window registers can be reached only after map_registers, so both tests begin with it.
 */
#include "modules/storage/iopcheck/register_tables.h"

#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/x470.h"

namespace {

struct QdmRegisterEntry {
    const char* name;
    // A set bit is one that must read back as written. The others are written back as last read
    // and are left out of the comparison.
    uint32_t writable;
    X470Register target;
};

// These are reached through PCI BIOS calls, not through the window. So the patterns may clear the
// memory enable, bit 1 of the ATU's command register, without cutting off the way to restore it.
// It must be restored before the window is used again.
constexpr QdmRegisterEntry configuration_registers[] = {
    {"PCI Command", 0x00000107, bridge_register(0x04)},
    {"Cacheline Size", 0x0000F8FF, bridge_register(0x0C)},
    {"Primary Bus Number", 0xF8FFFF00, bridge_register(0x18)},
    {"Memory Base", 0xFFF0FFF0, bridge_register(0x20)},
    {"Memory Limit", 0xFFF0FFF0, bridge_register(0x24)},
    {"Extended Bridge Control", 0x000F0041, bridge_register(0x40)},
    {"Secondary I/O Base", 0x0000F0F0, bridge_register(0x54)},
    {"Secondary Memory Base", 0xFFF0FFF0, bridge_register(0x58)},
    {"Secondary Memory Base", 0x00000007, bridge_register(0x5C)},
    {"PCI Command", 0x00000306, atu_register(0x04)},
    {"Cacheline Size", 0x0F00F8FF, atu_register(0x0C)},
    {"Interrupt Line", 0x000000FF, atu_register(0x3C)},
    {"Secondary Inbound Base", 0xFFFFF000, atu_register(0x48)},
    {"Primary Outbound Memory", 0xFFFFFFFC, atu_register(0x54)},
    {"Primary Outbound I/O", 0xFFFFFFFC, atu_register(0x5C)},
    {"Primary Outbound DAC", 0xFFFFFFFC, atu_register(0x60)},
    {"Primary 64 DAC", 0xFFFFFFFF, atu_register(0x64)},
    {"ATU Configuration", 0x00000A4E, atu_register(0x88)},
    {"Secondary ATU Command", 0x00000206, atu_register(0x98)},
    {"Secondary Outbound DAC", 0xFFFFFFFC, atu_register(0x9C)},
    {"Secondary 84 DAC", 0xFFFFFFFF, atu_register(0xA0)},
};

// Offsets from the window's base, so these entries depend on where the window was last opened.
constexpr QdmRegisterEntry mapped_registers[] = {
    {"Local Bus", 0x000003FF, window_register(0x1600)},
    {"Latency Counter", 0x00000FFF, window_register(0x1604)},
    {"I2C Control", 0x000000FF, window_register(0x1680)},
    {"I2C Slave Address", 0x0000007F, window_register(0x1688)},
    {"I2C Data Buffer", 0x000000FF, window_register(0x168C)},
    {"I2C Clock Count", 0x000000FF, window_register(0x1690)},
    {"APIC ID", 0x0000000F, window_register(0x1780)},
    {"EOI Vector", 0x000000FF, window_register(0x1788)},
    {"APIC Control", 0x0000B2BF, window_register(0x1790)},
    {"DMA Channel 0 Control", 0x00000003, window_register(0x1400)},
    {"DMA Channel 1 Control", 0x00000003, window_register(0x1440)},
    {"DMA Channel 2 Control", 0x00000003, window_register(0x1480)},
    {"DMA Channel 0 Next Desc", 0xFFFFFFE0, window_register(0x1410)},
    {"DMA Channel 1 Next Desc", 0xFFFFFFE0, window_register(0x1450)},
    {"DMA Channel 2 Next Desc", 0xFFFFFFE0, window_register(0x1490)},
    {"Bus Monitor Enable", 0x00000003, window_register(0x1534)},
};

// The masks of the queue base and the queue pointers do not overlap: the base has bits 20 to 31,
// the pointers bits 2 to 19.
constexpr QdmRegisterEntry messaging_registers[] = {
    {"Apic Register Select", 0xFFFFFFFF, window_register(0x1300)},
    {"Apic Window", 0xFFFFFFFF, window_register(0x1308)},
    {"Channel 0 Inbound Message", 0xFFFFFFFF, window_register(0x1310)},
    {"Channel 1 Inbound Message", 0xFFFFFFFF, window_register(0x1314)},
    {"Channel 0 Outbound Message", 0xFFFFFFFF, window_register(0x1318)},
    {"Channel 1 Outbound Message", 0xFFFFFFFF, window_register(0x131C)},
    {"Inbound Interrupt Mask", 0x000000FF, window_register(0x1328)},
    {"Outbound Interrupt Mask", 0x000000FF, window_register(0x1334)},
    {"Messaging Unit Configuration", 0x0000003F, window_register(0x1350)},
    {"Queue Base Address", 0xFFF00000, window_register(0x1354)},
    {"Inbound Free Head Pointer", 0x000FFFFC, window_register(0x1360)},
    {"Inbound Free Tail Pointer", 0x000FFFFC, window_register(0x1364)},
    {"Inbound Post Head Pointer", 0x000FFFFC, window_register(0x1368)},
    {"Inbound Post Tail Pointer", 0x000FFFFC, window_register(0x136C)},
    {"Outbound Free Head Pointer", 0x000FFFFC, window_register(0x1370)},
    {"Outbound Free Tail Pointer", 0x000FFFFC, window_register(0x1374)},
    {"Outbound Post Head Pointer", 0x000FFFFC, window_register(0x1378)},
    {"Outbound Post Tail Pointer", 0x000FFFFC, window_register(0x137C)},
};

// The last two patterns take a writable bit through both 0 and 1, so one that is stuck at either
// value is found.
constexpr uint32_t patterns[] = {0xA5A5A5A5, 0x00000000, 0xFFFFFFFF};

TestResult test_register(const QdmRegisterEntry& entry) {
    const auto& [name, writable, target] = entry;
    // Uses one slot of saved_registers. Both ways out call restore_registers, which empties the
    // slots, so a long table does not overrun them; a caller's own pending saves would be restored
    // as well.
    uint32_t current = save_register(target);
    for (const uint32_t pattern : patterns) {
        // For "Primary Bus Number", with the mask F8FFFF00h, the first pattern puts A0A5A500h into
        // the writable bits. `current` is the latest read, so the other bits follow the register
        // as it changes.
        target.write((current & ~writable) | (pattern & writable));
        current = target.read();
        if ((current ^ pattern) & writable) {
            restore_registers();
            // Unlike error 6, this names a window register by its offset, not by its host address.
            return report_test_error(Error::bad_register, name, target.offset, pattern & writable,
                                     current & writable);
        }
    }
    restore_registers();
    return test_passed;
}

bool all_hold(std::span<const QdmRegisterEntry> table) {
    for (const QdmRegisterEntry& entry : table) {
        if (test_register(entry) != test_passed) return false;
    }
    return true;
}

}  // namespace

TestResult test_configuration_and_mapped_registers() {
    if (!map_registers() || !all_hold(configuration_registers)) return test_failed;
    // Taken before the mapped registers are tested, so it speaks for the configuration accesses. A
    // BIOS failure fails the test even when the values matched, but the second table still runs.
    const bool bios_failed = pci_failed;
    return passed_if(all_hold(mapped_registers) && !bios_failed);
}

TestResult test_messaging_registers() { return passed_if(map_registers() && all_hold(messaging_registers)); }

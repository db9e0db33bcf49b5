/*
 * Checks a bridge chip's registers against two tables and sets the attribute write enables for a
 * test of one row. The tables are plain data; the shared helpers do the work on the chip.
 */
#include "modules/chipset/brgcheck/kpb.h"

#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/helpers/register_tests.h"
#include "modules/chipset/helpers/write_probe.h"

namespace {

// Cache Line Size and Header Type share the register at 0Ch; each mask picks out its own bits, so
// the two are judged apart.
constexpr DefaultRegister default_registers[] = {
    {"Vendor and Device ID", kpb_identity, 0xFFFFFFFF, 0x00},
    {"Class Code and Revision ID", 0x06000000, 0x0FFFFF00, 0x08},
    {"Cache Line Size", 0, 0x0000000F, 0x0C},
    {"Header Type and BIST", 0, 0xFFFF0000, 0x0C},
    {"Bridge Device Number", 0, 0x0000FF00, 0x48},
    {"Captured System Values", 0, 0x0000FFFF, 0xB4},
};

// Where both tables name a register, their masks have no bit in common: at 48h this one has
// FFFF0006h and the other 0000FF00h.
constexpr WritableRegister writable_registers[] = {
    {"PCI Latency Timer", 0x0000FF00, 0x0C},        {"PCI Decode Mode", 0xFFFF0006, 0x48},
    {"KPB Configuration", 0x0000007C, 0x4C},        {"Deturbo Counter", 0x0200FF00, 0x50},
    {"PCI Read/Write Control", 0x0000037B, 0x54},   {"Video Buffer Region Enable", 0x33222300, 0x58},
    {"Attribute Region 3", 0x33333333, 0x5C},       {"Memory Gap Range", 0x00007CF0, 0x78},
    {"PCI Frame Buffer", 0xFFF00A9F, 0x7C},         {"High Mem Gap Start Address", 0x0000FFFF, 0x88},
    {"High Mem Gap End Address", 0x0000FFFF, 0x8C}, {"I/O Space Range 1", 0xFFF0FFF0, 0x98},
    {"I/O APIC Gap Range", 0x0FFFFFF0, 0xA4},       {"SMRAM Range", 0xF000FFFF, 0xB8},
    {"High BIOS Gap Range", 0x00000001, 0xBC},      {"KPB Retry Timers", 0xFFFF001F, 0xC8},
};

}  // namespace

TestResult kpb_test_registers(const Chip& kpb) {
    // A statement of its own puts the defaults before the write test; inside one expression the
    // order would be open.
    const TestResult result = test_default_regs(kpb, default_registers);
    return result | test_writable_regs(kpb, writable_registers);
}

// A register of every controller and of every bridge, until the phase restores them.
static_assert(saved_on_each_chip(2) <= most_saved_registers);

// All controllers lose their enables, and of the bridges only those in the tested chip's row get
// them. The match is by row, so another bridge of that row is switched on too.
void kpb_pam_setup(const Chip& under_test) {
    for (const Chip& kmc : kmcs)
        change_register(kmc.location, attribute_register, attribute_write_enables, 0);
    for (const Chip& kpb : kpbs) {
        change_register(kpb.location, attribute_register, attribute_write_enables,
                        kpb.row == under_test.row ? attribute_write_enables : 0);
    }
}

/*
 * Tests and reads a KMC's configuration registers and steers the shadow area between controllers
 * and KPBs. Bank sizes come from the differences of neighbouring row limits. The two kmc_pam
 * functions first choose the one controller on its bus that answers, then set the bridges to fit,
 * and leave their changes in place until restore_registers runs.
 */
#include "modules/chipset/mccheck/kmc.h"

#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/helpers/register_tests.h"
#include "modules/chipset/helpers/write_probe.h"
#include "modules/chipset/mccheck/gaps.h"

namespace {

constexpr uint16_t kmc_base_address_register = 0x40;
constexpr uint16_t kmc_number_register = 0x48;
constexpr uint16_t kmc_row_limit_register = 0x60;  // a dword for each bank
constexpr uint16_t row_limit_unit_mib = 4;

constexpr DefaultRegister default_registers[] = {
    {"PCI Vendor and Device ID", 0, 0xFFFFFFFF, 0x00},
    {"KMC Vendor and Device ID", kmc_identity, 0xFFFFFFFF, 0x04},
    {"Class Code and Device ID", 0x05000000, 0x0FFFFF00, 0x08},
    {"Header Type", 0, 0x00FF0000, 0x0C},
    {"KMC Number", 0x00001400, 0x00001C00, 0x48},
    {"Class Code and Device ID", 0, 0xFFFFFFFF, 0x74},
    {"First UNC Error Address", 0, 0xFFFFFFFF, 0xA8},
};

// The Memory Gap Range mask leaves out 0x8000, the enable bit that kmc_test_registers clears
// beforehand.
constexpr WritableRegister writable_registers[] = {
    {"KMC Command", 0x00000480, 0x4C},
    {"SMRAM Enable", 0x08000000, 0x54},
    {"Video Buffer Region Enable", 0x33222300, 0x58},
    {"Attribute Region 3", 0x33333333, 0x5C},
    {"Memory Gap Range", 0x0FFF7EF0, 0x78},
    {"Low Memory Gap Range", 0xFFF00C1F, 0x7C},
    {"High Mem Gap Start Address", 0x0000FFFF, 0x88},
    {"High Mem Gap End Address", 0x0000FFFF, 0x8C},
    {"I/O APIC Gap Range", 0x0FFFF001, 0xA4},
    {"SMRAM Range", 0xF000FFFF, 0xB8},
    {"High BIOS Gap Range", 0x00000001, 0xBC},
};

// The other controllers on the bus must not answer in place of the one under test.
void give_shadow_area_to(const Chip& under_test, uint32_t enables) {
    for (const Chip& kmc : kmcs) {
        // Controllers on other buses keep their settings; on this bus all but the one under test
        // lose their enables.
        if (kmc.bus() != under_test.bus()) continue;
        change_register(kmc.location, attribute_register, attribute_enables,
                        kmc.row == under_test.row ? enables : 0);
    }
}

bool a_bridge_takes_the_writes() {
    for (const Chip& kpb : kpbs) {
        const uint32_t attributes = pci_read_checked(kpb.location, attribute_register);
        // All the write enables must be set; a bridge with only some of them would leave part of
        // the area unclaimed.
        if ((attributes & attribute_write_enables) == attribute_write_enables) return true;
    }
    return false;
}

}  // namespace

TestResult kmc_test_registers(const Chip& kmc) {
    // An enabled gap would wander through memory with the patterns.
    kmc_close_mid_gap(kmc);
    const TestResult result = test_writable_regs(kmc, writable_registers);
    // Restored before the defaults are compared, so that leftover patterns are not taken for them.
    restore_registers();
    return result | test_default_regs(kmc, default_registers);
}

uint8_t kmc_base_address(const Chip& kmc) {
    // The number is in bits 12 and 13: 0x2000 gives 2.
    return pci_read_checked(kmc.location, kmc_base_address_register) >> 12 & 3;
}

uint8_t kmc_controller_number(const Chip& kmc) {
    return pci_read_checked(kmc.location, kmc_number_register) >> 8 & 3;
}

BankSizes kmc_decode_banks() {
    BankSizes sizes = {};
    for (const Chip& kmc : kmcs) {
        uint16_t start = 0;
        for (int bank = 0; bank < kmc_bank_count; ++bank) {
            // Each limit is where its bank ends, in units of 4 MiB, and the next bank starts
            // there. Limits of 16, 48, 48 and 48 give 64, 128, 0 and 0 MiB.
            const uint16_t end =
                pci_read_checked(kmc.location, kmc_row_limit_register + 4 * bank) >> 16 & 0x7FF;
            sizes[kmc.row][bank] = (end - start) * row_limit_unit_mib;
            start = end;
        }
    }
    return sizes;
}

// Each phase changes a register of every controller and two of every bridge before it restores them.
static_assert(saved_on_each_chip(3) <= most_saved_registers);

void kmc_pam_read_only(const Chip& under_test) {
    give_shadow_area_to(under_test, attribute_read_enables);
    // With the bridges' read enables off, reads of the area are left to the controller under test.
    for (const Chip& kpb : kpbs) change_register(kpb.location, attribute_register, attribute_read_enables, 0);
    // A write that no chip claims is a bus error.
    if (a_bridge_takes_the_writes()) return;
    for (const Chip& kpb : kpbs)
        change_register(kpb.location, attribute_register, 0, attribute_write_enables);
}

void kmc_pam_read_write(const Chip& under_test) {
    give_shadow_area_to(under_test, attribute_enables);
    for (const Chip& kpb : kpbs) change_register(kpb.location, attribute_register, attribute_enables, 0);
}

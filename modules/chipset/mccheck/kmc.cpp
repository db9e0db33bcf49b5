#include "modules/chipset/mccheck/kmc.h"

#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/helpers/register_tests.h"
#include "modules/chipset/helpers/write_probe.h"

namespace {

constexpr uint16_t kmc_base_address_register = 0x40;
constexpr uint16_t kmc_number_register = 0x48;
constexpr uint16_t kmc_row_limit_register = 0x60;  // a dword for each bank
constexpr uint16_t row_limit_unit_mib = 4;
constexpr uint16_t kpb_top_of_memory_register = 0x40;

// Gap addresses and sizes count MiB. Behind a gap that reclaims, the memory it would hide goes on.
constexpr uint16_t low_gap_register = 0x7C;  // in a KPB, the frame buffer range
constexpr uint32_t low_gap_fields = 0xFFF0001F;
constexpr uint32_t low_gap_enable = 0x0800;
constexpr uint32_t low_gap_reclaim = 0x0400;
constexpr uint16_t mid_gap_register = 0x78;
constexpr uint32_t mid_gap_fields = 0x0FFF7CF0;
constexpr uint32_t mid_gap_enable = 0x8000;
constexpr uint32_t mid_gap_reclaim = 0x0200;
constexpr uint16_t high_gap_start_register = 0x88;
constexpr uint16_t high_gap_end_register = 0x8C;  // the last MiB inside the gap
constexpr uint32_t high_gap_address = 0x0000FFFF;
constexpr uint32_t high_gap_enable = 0x80000000;
constexpr uint32_t high_gap_reclaim = 0x40000000;

constexpr uint32_t low_gap(uint32_t start, uint32_t size) {
    return start << 20 | (size - 1) | low_gap_enable | low_gap_reclaim;
}

constexpr uint32_t mid_gap(uint32_t start, uint32_t size) {
    return (start << 12 & 0x0FFF0000) | (start << 4 & 0xF0) | (size - 1) << 10 | mid_gap_enable |
           mid_gap_reclaim;
}

constexpr uint16_t kpb_range_registers[] = {low_gap_register, mid_gap_register, high_gap_start_register,
                                            high_gap_end_register, kpb_top_of_memory_register};

constexpr DefaultRegister default_registers[] = {
    {"PCI Vendor and Device ID", 0, 0xFFFFFFFF, 0x00},
    {"KMC Vendor and Device ID", kmc_identity, 0xFFFFFFFF, 0x04},
    {"Class Code and Device ID", 0x05000000, 0x0FFFFF00, 0x08},
    {"Header Type", 0, 0x00FF0000, 0x0C},
    {"KMC Number", 0x00001400, 0x00001C00, 0x48},
    {"Class Code and Device ID", 0, 0xFFFFFFFF, 0x74},
    {"First UNC Error Address", 0, 0xFFFFFFFF, 0xA8},
};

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
        if (kmc.bus() != under_test.bus()) continue;
        change_register(kmc.location, attribute_register, attribute_enables,
                        kmc.row == under_test.row ? enables : 0);
    }
}

bool a_bridge_takes_the_writes() {
    for (const Chip& kpb : kpbs) {
        const uint32_t attributes = pci_read_checked(kpb.location, attribute_register);
        if ((attributes & attribute_write_enables) == attribute_write_enables) return true;
    }
    return false;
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

TestResult kmc_test_registers(const Chip& kmc) {
    // An enabled gap would wander through memory with the patterns.
    change_register(kmc.location, mid_gap_register, mid_gap_enable, 0);
    const TestResult result = test_writable_regs(kmc, writable_registers);
    restore_registers();
    return result | test_default_regs(kmc, default_registers);
}

uint8_t kmc_base_address(const Chip& kmc) {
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
            const uint16_t end =
                pci_read_checked(kmc.location, kmc_row_limit_register + 4 * bank) >> 16 & 0x7FF;
            sizes[kmc.row][bank] = (end - start) * row_limit_unit_mib;
            start = end;
        }
    }
    return sizes;
}

void kmc_pam_read_only(const Chip& under_test) {
    give_shadow_area_to(under_test, attribute_read_enables);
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

void trace_gaps() {
    if (!verbose) return;
    trace_gaps_of(kmcs, "KMC", "Low Gap Range Register");
    trace_gaps_of(kpbs, "KPB", "Frame Buffer Range Reg");
}

void kmc_set_gaps(const Chip& kmc, int line) {
    // No bridge may claim the addresses for its bus.
    for (const Chip& kpb : kpbs) {
        for (const uint16_t offset : kpb_range_registers)
            change_register(kpb.location, offset, UINT32_MAX, 0);
    }
    change_register(kmc.location, low_gap_register, low_gap_fields, low_gap(1, 1));
    change_register(kmc.location, mid_gap_register, mid_gap_fields, mid_gap(2, 1));
    change_register(kmc.location, high_gap_start_register, high_gap_address,
                    3 | high_gap_enable | high_gap_reclaim);
    change_register(kmc.location, high_gap_end_register, high_gap_address, 1 << (line - 20));
}

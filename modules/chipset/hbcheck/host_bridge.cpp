/*
 * Finds the host bridge and turns its registers into bank sizes, bank types and the integrity
 * type. hb_find_bridges has to run first, because it fills the `bridges` table that the decoding
 * and the tests work from. Differences between the two chips come from host_bridge_model.
 */
#include "modules/chipset/hbcheck/host_bridge.h"

#include "modules/chipset/helpers/pci_access.h"

ChipTable bridges;

namespace {

constexpr uint16_t boundary_unit_mib = 8;

uint32_t bridge_identity() { return pci_identity(settings::chipset_vendor_id, host_bridge_model.device_id); }

// A bank is two rows. Single-sided modules leave the odd one empty, and then the even rows tell the types.
void decode_types(PciLocation bridge, Banks& banks) {
    // The shift drops register 54h, which leaves row 0 in bits 0 and 1, row 1 in bits 2 and 3, and
    // so on.
    const uint32_t row_types = pci_read_checked(bridge, hb_row_type_register) >> 8;
    const auto row_type = [=](int row) { return row_types >> 2 * row & 3; };
    // One single-sided bank switches all banks to their even rows. With row 0 of type 1 and row 1
    // empty (3), bank 0 gets type 1 instead of "empty".
    bool uneven = false;
    for (int i = 0; i < hb_bank_count; ++i)
        uneven |= row_type(2 * i) != bank_empty && row_type(2 * i + 1) == bank_empty;
    for (int i = 0; i < hb_bank_count; ++i) banks[i].type = row_type(uneven ? 2 * i : 2 * i + 1);
}

// A bank ends at the boundary of its odd row.
void decode_sizes(PciLocation bridge, Banks& banks) {
    // Boundaries are cumulative, so a size is the difference from the previous one. With 4 in 61h
    // and 8 in 63h, banks 0 and 1 have 32 MiB each; an equal boundary gives size 0.
    uint8_t start = 0;
    for (int i = 0; i < hb_bank_count; ++i) {
        const uint8_t end =
            pci_read_checked(bridge, hb_row_boundary_register + i / 2 * 4) >> (i % 2 ? 24 : 8);
        banks[i].size = (end - start) * boundary_unit_mib;
        start = end;
    }
}

}  // namespace

void hb_find_bridges() {
    // Emptied first, since both main and self-sense call this.
    bridges = {};
    const uint8_t last_bus = pci_check_present();
    // An int counter, because a byte would wrap and never pass a last bus of 255.
    for (int bus = 0; bus <= last_bus; ++bus) {
        const PciLocation location = pci_location(bus, 0);
        if (pci_read_checked(location, pci_vendor_id_register) == bridge_identity())
            bridges.add({location, 0});
    }
}

// The writable bits are tested even when a default was wrong, and either failure shows in the
// result. The class code mask leaves out the low byte, which is the revision.
TestResult hb_test_registers(const Chip& bridge) {
    const DefaultRegister default_registers[] = {
        {"PCI Vendor and Device ID", bridge_identity(), 0xFFFFFFFF, 0x00},
        {"Class Code and Device ID", 0x06000000, 0x0FFFFF00, 0x08},
        {"Header Type", 0, 0x00FF0000, 0x0C},
    };
    const TestResult result = test_default_regs(bridge, default_registers);
    return result | test_writable_regs(bridge, host_bridge_model.writable_registers);
}

Banks hb_decode_banks() {
    Banks banks;
    banks.fill({0, bank_empty});
    if (bridges.empty()) return banks;
    decode_types(bridges.first().location, banks);
    decode_sizes(bridges.first().location, banks);
    return banks;
}

uint16_t hb_integrity_type(const Chip& bridge) {
    return pci_read_checked(bridge.location, hb_configuration_register) >> host_bridge_model.integrity_shift &
           3;
}

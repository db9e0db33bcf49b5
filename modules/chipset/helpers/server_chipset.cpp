/*
 * Looks for both kinds of server chip on every bus and records them by row in two shared tables. A
 * row is an offset from the kind's first device number, so row 2 means device 16h for a KMC and
 * 1Ah for a KPB.
 */
#include "modules/chipset/helpers/server_chipset.h"

#include "modules/chipset/helpers/pci_access.h"

ChipTable kmcs;
ChipTable kpbs;

namespace {

void look_at(uint8_t bus, uint8_t row) {
    const PciLocation kmc = pci_location(bus, first_kmc_device + row);
    const bool at_04h = pci_read_checked(kmc, kmc_second_identity_register) == kmc_identity;
    const bool at_00h = pci_read_checked(kmc, pci_vendor_id_register) == kmc_identity;
    // An identity at 00h takes precedence, even when 04h shows it too.
    if (at_00h || at_04h) kmcs.add({kmc, row, !at_00h});

    const PciLocation kpb = pci_location(bus, first_kpb_device + row);
    if (pci_read_checked(kpb, pci_vendor_id_register) == kpb_identity) kpbs.add({kpb, row});
}

}  // namespace

void find_server_chips() {
    kmcs = kpbs = {};
    const uint8_t last_bus = pci_check_present();
    // Rows form the outer loop because ChipTable::add merges only neighbouring entries of one row.
    // With buses outside, the table could overflow.
    for (uint8_t row = 0; row < ChipTable::rows; ++row) {
        for (int bus = 0; bus <= last_bus; ++bus) look_at(bus, row);
    }
}

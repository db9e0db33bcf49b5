// Finding the server chipset's KMC memory controllers and KPB PCI bridges.
#pragma once

#include "build_settings.h"
#include "modules/chipset/helpers/chip_table.h"

constexpr uint32_t kmc_identity = pci_identity(settings::chipset_vendor_id, settings::kmc_device_id);
constexpr uint32_t kpb_identity = pci_identity(settings::chipset_vendor_id, settings::kpb_device_id);

constexpr uint8_t first_kmc_device = 0x14;
constexpr uint8_t first_kpb_device = 0x18;

// Some KMCs show their identity here instead of at 00h.
constexpr uint16_t kmc_second_identity_register = 0x04;

extern ChipTable kmcs;
extern ChipTable kpbs;

// Fills both tables anew.
void find_server_chips();

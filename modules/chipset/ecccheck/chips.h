// The KMC memory controller's error registers, the PELO ASIC, and the KPB bridges.
#pragma once

#include "modules/chipset/helpers/server_chipset.h"

constexpr PciLocation kmc_location = pci_location(0, first_kmc_device);

constexpr uint16_t kmc_command_register = 0x4C;
constexpr uint16_t kmc_single_bit_address_register = 0x74;
constexpr uint16_t kmc_double_bit_address_register = 0xA8;
constexpr uint16_t kmc_memory_error_command_register = 0xC0;
constexpr uint16_t kmc_memory_errors_on = 0x0007;
constexpr uint16_t kmc_memory_error_status_register = 0xC2;  // a 1 written clears the bit
constexpr uint16_t kmc_double_bit_seen = 0x0001;
constexpr uint16_t kmc_single_bit_seen = 0x0002;
constexpr uint16_t kmc_system_error_command_register = 0xC4;
constexpr uint16_t kmc_system_errors_on = 0x0380;
constexpr uint16_t kmc_error_setup_register = 0xC8;
constexpr uint16_t kmc_setup_for_injection = 0x001F;

// Where the last search left them.
extern PciLocation pelo_location;
extern PciLocation kpb_location;

bool kmc_present();
bool pelo_find();
bool kpb_find();  // wants two bridges

// Notes the registers that the tests and their errors change, and keeps the PELO from acting on the errors.
void ecc_save_registers();

// Puts them back if they were noted.
void ecc_restore_registers();

// The registers of the KMC memory controller, and those of the KPB that get in its way.
#pragma once

#include <array>

#include "modules/chipset/helpers/server_chipset.h"

TestResult kmc_test_registers(const Chip& kmc);

// The controller's number as its base address has it, and as it was strapped.
uint8_t kmc_base_address(const Chip& kmc);
uint8_t kmc_controller_number(const Chip& kmc);

// MiB, by controller row and bank; 0 for a controller that is not there.
constexpr int kmc_bank_count = 4;
using BankSizes = std::array<std::array<uint16_t, kmc_bank_count>, ChipTable::rows>;
BankSizes kmc_decode_banks();

// Give the shadow area to one controller. restore_registers undoes them.
void kmc_pam_read_only(const Chip& under_test);
void kmc_pam_read_write(const Chip& under_test);

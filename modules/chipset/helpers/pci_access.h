// Configuration dwords through a PCI BIOS that may fail, and the record of what must be put back.
#pragma once

#include <optional>

#include "common/pci_bios.h"
#include "modules/chipset/helpers/chip_table.h"

// A PCI BIOS call has failed since the test began.
extern bool pci_error;

// These report a failure as `chipset_module.pci_failures` says, and set `pci_error`.
uint32_t pci_read_checked(PciLocation chip, uint16_t offset);
void pci_write_checked(PciLocation chip, uint16_t offset, uint32_t value);

// For as long as DOS cannot be called: failures are reported when this goes.
struct PciReportsHeld {
    PciReportsHeld();
    ~PciReportsHeld();
};

// Returns the last bus number.
uint8_t pci_check_present();

// How many registers can be saved at once. Whoever changes several before restoring them asserts, from its
// own tables, that they fit.
constexpr size_t most_saved_registers = 24;

// The registers saved by changing `per_chip` of them on every chip of one table.
constexpr size_t saved_on_each_chip(size_t per_chip = 1) { return per_chip * ChipTable::rows; }

// Reads a register and notes its value for the restore. After a failed read there is nothing to go back to,
// and the caller must leave the register alone. So it is with a full record, which also fails the test.
std::optional<uint32_t> save_register(PciLocation chip, uint16_t offset);

// Saves a register, then clears and sets bits of it.
void change_register(PciLocation chip, uint16_t offset, uint32_t clear, uint32_t set);

// Write saved values back, the latest first.
void restore_last_register();
void restore_registers();

// For a register that turned out unchanged.
void forget_last_register();

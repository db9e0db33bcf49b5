// The PCI BIOS calls of aic78chk and raidchk, which describe their own failures.
#pragma once

#include <optional>

#include "common/pci_bios.h"

enum class PciCall { presence, find_device, read_word, read_byte };

// Each program defines this: it makes an error block of the lines, or keeps quiet.
void report_pci_failure(PciCall call, const char* lines);

// Whether there is a PCI BIOS. When verbose, it also shows what that BIOS can do.
bool aic78_pci_report();

// Each gives nothing after a failure.
std::optional<PciLocation> aic78_pci_find_device(uint16_t vendor_id, uint16_t device_id, uint16_t index);
std::optional<uint16_t> aic78_pci_read_word(PciLocation location, uint8_t offset);
std::optional<uint8_t> aic78_pci_read_byte(PciLocation location, uint8_t offset);

// The adapter's first port. Nothing either when the BIOS has assigned it none: with a base of 0 the
// adapter's registers would be those of the PC's own DMA and interrupt controllers.
std::optional<uint16_t> read_io_base(PciLocation location);

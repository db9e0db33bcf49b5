/*
 * Shows how many chips were found and tells self-sense whether to go on.
 */
#include "modules/chipset/helpers/chip_count.h"

#include "modules/chipset/helpers/chipset_module.h"
#include "modules/chipset/helpers/pci_access.h"
#include "runtime/format.h"

bool display_chip_count(const ChipTable& chips) {
    const char* const name = chipset_module.chip_name;
    // After a PCI error the table cannot be relied on, so it counts as "not found" even with rows
    // in it.
    if (pci_error || chips.empty()) {
        kolmu_write_string(display_file, ShortText("%s:", name),
                           ShortText("Not found; %s tests disabled", name));
        return false;
    }
    kolmu_write_int(display_file, ShortText("Number of %ss:", name), chips.matches(), Radix::decimal);
    return true;
}

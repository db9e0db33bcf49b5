/*
 * Locates the chips that the ECC tests use and saves and restores the registers those tests
 * disturb. Each search leaves its result in a shared location variable, while the save keeps its
 * own copy of the PELO's location for the restore. registers_saved links the two halves: the
 * restore acts only after a complete save and then clears the flag, so a repeated call does
 * nothing.
 */
#include "modules/chipset/ecccheck/chips.h"

#include "common/module.h"

PciLocation pelo_location;
PciLocation kpb_location;

namespace {

constexpr uint16_t settling_ticks = 2;

constexpr uint16_t pelo_control_register = 0x52;
constexpr uint16_t pelo_error_action = 0x0008;
constexpr uint16_t pelo_status_register = 0x80;  // a 1 written clears the bit

enum class Width : uint8_t { word, dword };

struct SavedRegister {
    uint16_t offset;
    Width width;
    uint32_t value = 0;
};

// Status register 0x80 lies between the two PELO lists and is in neither, because writing a saved
// value back would clear the bits set in it.
SavedRegister pelo_registers_below_status[] = {
    {0x60, Width::dword}, {0x64, Width::dword}, {0x68, Width::dword}, {0x6C, Width::dword},
    {0x70, Width::dword}, {0x74, Width::dword}, {0x78, Width::dword}, {0x7C, Width::dword},
};

// The control register comes last: by then the status no longer shows our errors.
SavedRegister other_pelo_registers[] = {
    {0x84, Width::word},
    {0x88, Width::dword},
    {0x8C, Width::dword},
    {pelo_control_register, Width::word},
};

SavedRegister kmc_registers[] = {
    {kmc_memory_error_command_register, Width::word},
    {kmc_system_error_command_register, Width::word},
    {kmc_error_setup_register, Width::word},
};

// A later search that fails leaves any value in `pelo_location`.
PciLocation saved_pelo;
bool registers_saved;

void save(PciLocation chip, std::span<SavedRegister> registers) {
    for (SavedRegister& entry : registers) {
        entry.value = entry.width == Width::word ? pcibios_read_word(chip, entry.offset)
                                                 : pcibios_read_dword(chip, entry.offset);
    }
}

void restore(PciLocation chip, std::span<const SavedRegister> registers) {
    for (const SavedRegister& entry : registers) {
        if (entry.width == Width::word) {
            // The value came from a word read, so narrowing it to 16 bits loses nothing.
            pcibios_write_word(chip, entry.offset, entry.value);
        } else {
            pcibios_write_dword(chip, entry.offset, entry.value);
        }
    }
}

// The device ID is the word right after the vendor ID, both in the standard header and in the
// KMC's second copy.
bool has_identity(PciLocation chip, uint16_t offset, uint16_t device_id) {
    return pcibios_read_word(chip, offset) == settings::chipset_vendor_id &&
           pcibios_read_word(chip, offset + 2) == device_id;
}

// Leaves the last of them in `location`.
bool find_chips(uint16_t device_id, uint16_t count, PciLocation& location) {
    // Every index below the count must be found. For the KPB that means 0 and 1, so one bridge
    // alone fails and kpb_location ends up at the second.
    for (uint16_t index = 0; index < count; ++index) {
        if (!pcibios_find_device(settings::chipset_vendor_id, device_id, index, location)) return false;
    }
    kolmu_delay(settling_ticks);
    // Reads the identity from the device itself, so the BIOS search result is not the only
    // evidence.
    return has_identity(location, pci_vendor_id_register, device_id);
}

}  // namespace

bool kmc_present() {
    // Either copy of the identity is enough; the standard one is read only if the second copy does
    // not match.
    return has_identity(kmc_location, kmc_second_identity_register, settings::kmc_device_id) ||
           has_identity(kmc_location, pci_vendor_id_register, settings::kmc_device_id);
}

bool pelo_find() { return find_chips(settings::pelo_device_id, 1, pelo_location); }

bool kpb_find() { return find_chips(settings::kpb_device_id, 2, kpb_location); }

void ecc_save_registers() {
    // Without a PELO nothing is noted, not even the KMC registers, and the later restore does
    // nothing.
    if (!pelo_find()) return;
    saved_pelo = pelo_location;
    trace("reading PCI system monitor registers...\n");
    save(saved_pelo, pelo_registers_below_status);
    save(saved_pelo, other_pelo_registers);
    trace("reading KMC registers...\n");
    save(kmc_location, kmc_registers);
    // Set before the control register is changed, so a cleanup from here on undoes the change; the
    // noted value still holds the original error action bit.
    registers_saved = true;
    pcibios_write_word(saved_pelo, pelo_control_register,
                       pcibios_read_word(saved_pelo, pelo_control_register) & ~pelo_error_action);
}

void ecc_restore_registers() {
    if (!registers_saved) return;
    trace("write PCI system monitor registers...\n");
    restore(saved_pelo, pelo_registers_below_status);
    // Clears the status by writing ones. This has to happen before the second list, whose last
    // entry gives the PELO its error action back.
    pcibios_write_dword(saved_pelo, pelo_status_register, UINT32_MAX);
    restore(saved_pelo, other_pelo_registers);
    trace("write KMC registers...\n");
    restore(kmc_location, kmc_registers);
    registers_saved = false;
}

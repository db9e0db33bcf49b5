// PCI configuration space through the PCI BIOS.
#pragma once

#include <stdint.h>

// Bus in the high byte; device and function in the low byte.
using PciLocation = uint16_t;

constexpr PciLocation pci_location(uint8_t bus, uint8_t device, uint8_t function = 0) {
    return bus << 8 | static_cast<uint8_t>(device << 3 | function);
}
constexpr uint8_t pci_bus_of(PciLocation location) { return location >> 8; }
constexpr uint8_t pci_device_of(PciLocation location) { return location >> 3 & 0x1F; }

// Register 00h of a device.
constexpr uint32_t pci_identity(uint16_t vendor_id, uint16_t device_id) {
    return uint32_t{device_id} << 16 | vendor_id;
}

// The registers that every device has.
constexpr uint16_t pci_vendor_id_register = 0x00;
constexpr uint16_t pci_device_id_register = 0x02;
constexpr uint16_t pci_command_register = 0x04;
constexpr uint16_t pci_revision_register = 0x08;
constexpr uint16_t pci_base_address_register = 0x10;
constexpr uint16_t pci_interrupt_line_register = 0x3C;

// Every routine here leaves the BIOS's answer in these: its AH, and its carry flag.
extern uint8_t pci_status;
extern bool pci_failed;
inline bool pci_call_failed() { return pci_failed || pci_status != 0; }

// The whole answer to the presence check, for the modules that judge or show it themselves.
struct PciBiosInfo {
    static constexpr uint32_t pci_signature = 0x20494350;  // "PCI "

    uint32_t signature;
    uint16_t version;
    uint8_t mechanisms;
    uint8_t last_bus;
};
PciBiosInfo pcibios_info();

// AH is 0 and the signature is there; the carry flag is not looked at.
bool pcibios_present();

// The index counts devices with the same IDs from 0. `location` is overwritten even when none is found.
bool pcibios_find_device(uint16_t vendor_id, uint16_t device_id, uint16_t index, PciLocation& location);

uint8_t pcibios_read_byte(PciLocation location, uint16_t offset);
uint16_t pcibios_read_word(PciLocation location, uint16_t offset);
uint32_t pcibios_read_dword(PciLocation location, uint16_t offset);
void pcibios_write_byte(PciLocation location, uint16_t offset, uint8_t value);
void pcibios_write_word(PciLocation location, uint16_t offset, uint16_t value);
void pcibios_write_dword(PciLocation location, uint16_t offset, uint32_t value);

// Returns the last bus number. `pci_failed` is also set when the signature is missing.
uint8_t flat_pci_present();

inline uint32_t flat_pci_read_dword(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset) {
    return pcibios_read_dword(pci_location(bus, device, function), offset);
}

inline void flat_pci_write_dword(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset,
                                 uint32_t value) {
    pcibios_write_dword(pci_location(bus, device, function), offset, value);
}

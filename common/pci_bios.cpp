/*
 * Wraps each PCI BIOS call in one register exchange. A routine loads the function number and its
 * arguments, and call_pci_bios raises the interrupt and copies AH and carry to the two shared
 * status variables. Each call overwrites them, so a caller must look at them before the next one.
 */
#include "common/pci_bios.h"

#include "runtime/far_call.h"

uint8_t pci_status;
bool pci_failed;

namespace {

constexpr uint8_t pci_bios_interrupt = 0x1A;

enum PciFunction : uint16_t {
    pci_presence_check = 0xB101,
    pci_find_device = 0xB102,
    pci_read_byte = 0xB108,
    pci_read_word = 0xB109,
    pci_read_dword = 0xB10A,
    pci_write_byte = 0xB10B,
    pci_write_word = 0xB10C,
    pci_write_dword = 0xB10D,
};

void call_pci_bios(Registers& registers) {
    call_interrupt(pci_bios_interrupt, registers);
    pci_status = registers.ah;
    pci_failed = registers.carry();
}

// ECX carries the value both ways: a write puts it there zero-extended, and a read leaves its
// answer there. The byte and word readers cut the result to their return type.
uint32_t access(PciFunction function, PciLocation location, uint16_t offset, uint32_t value = 0) {
    Registers registers(function);
    registers.bx = location;
    registers.di = offset;
    registers.ecx = value;
    call_pci_bios(registers);
    return registers.ecx;
}

}  // namespace

PciBiosInfo pcibios_info() {
    Registers registers(pci_presence_check);
    call_pci_bios(registers);
    return {registers.edx, registers.bx, registers.al, registers.cl};
}

// The left side makes the call, so `pci_status` on the right is already this call's; swapped, it
// would test an earlier one.
bool pcibios_present() { return pcibios_info().signature == PciBiosInfo::pci_signature && pci_status == 0; }

uint8_t flat_pci_present() {
    const PciBiosInfo info = pcibios_info();
    if (info.signature != PciBiosInfo::pci_signature) pci_failed = true;
    // 0 is also the answer of a machine whose only bus is 0, so `pci_failed` must tell the two
    // apart.
    return pci_failed ? 0 : info.last_bus;
}

bool pcibios_find_device(uint16_t vendor_id, uint16_t device_id, uint16_t index, PciLocation& location) {
    Registers registers(pci_find_device);
    registers.dx = vendor_id;
    registers.cx = device_id;
    registers.si = index;
    call_pci_bios(registers);
    location = registers.bx;
    return pci_status == 0;
}

uint8_t pcibios_read_byte(PciLocation location, uint16_t offset) {
    return access(pci_read_byte, location, offset);
}

uint16_t pcibios_read_word(PciLocation location, uint16_t offset) {
    return access(pci_read_word, location, offset);
}

uint32_t pcibios_read_dword(PciLocation location, uint16_t offset) {
    return access(pci_read_dword, location, offset);
}

void pcibios_write_byte(PciLocation location, uint16_t offset, uint8_t value) {
    access(pci_write_byte, location, offset, value);
}

void pcibios_write_word(PciLocation location, uint16_t offset, uint16_t value) {
    access(pci_write_word, location, offset, value);
}

void pcibios_write_dword(PciLocation location, uint16_t offset, uint32_t value) {
    access(pci_write_dword, location, offset, value);
}

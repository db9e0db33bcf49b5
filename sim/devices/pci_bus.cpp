/*
 * Keeps the configuration registers of the PCI functions and routes accesses to them. Each
 * function plugs itself into the bus when constructed. A program writes a location and register to
 * CF8h, then reads or writes through CFCh, and the bus looks up the function present there. Reads
 * that reach no function give all ones.
 */
#include "sim/devices/pci_bus.h"

namespace sim {

PciFunction::PciFunction(Board& board, PciAddress place, uint16_t vendor_id, uint16_t device_id)
    : address(place) {
    set(0x00, 2, vendor_id);
    set(0x02, 2, device_id);
    // The bus keeps a bare pointer, so the function must stay alive and in place while the bus is
    // in use.
    board.get<PciBus>().plug(*this);
}

uint32_t PciFunction::get(uint8_t offset, int size) const {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= uint32_t{config.at(offset + i)} << 8 * i;
    return value;
}

// Ignores the writable mask, so a device can change its own read-only registers; a program's
// writes go through write_config.
void PciFunction::set(uint8_t offset, int size, uint32_t value) {
    for (int i = 0; i < size; ++i) config.at(offset + i) = value >> 8 * i;
}

void PciFunction::define(uint8_t offset, int size, uint32_t value, uint32_t writable_bits) {
    set(offset, size, value);
    for (int i = 0; i < size; ++i) writable.at(offset + i) = writable_bits >> 8 * i;
}

void PciFunction::write_config(uint8_t offset, int size, uint32_t value) {
    for (int at = offset; at < offset + size; ++at, value >>= 8) {
        // With F0h stored and 0Fh writable, writing 35h gives F5h. Bits in cleared_by_one are
        // applied last, so a 1 written there clears the bit even if it is also writable.
        config.at(at) =
            ((config[at] & ~writable[at]) | (value & writable[at])) & ~(value & cleared_by_one[at]);
    }
}

void PciFunction::record_state(MachineState& state) const {
    for (int offset = 0; offset < 256; offset += 4) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(writable[offset + i] & ~cleared_by_one[offset + i]) << 8 * i;
        if (bits == 0) continue;
        state[format("PCI %02X:%02X.%X register %02Xh", address.bus, address.device, address.function,
                     offset)] = get(offset) & bits;
    }
}

PciBus::PciBus(Board& board) {
    constexpr uint32_t enabled = 0x80000000;
    // Only a dword access reaches the address register; narrower reads give all ones and narrower
    // writes are ignored.
    board.ports.map_wide(
        0xCF8, 1, [this](uint16_t, int size) { return size == 4 ? address_ : UINT32_MAX; },
        [this](uint16_t, int size, uint32_t value) { address_ = size == 4 ? value : address_; });
    board.ports.map_wide(
        0xCFC, 4,
        [this](uint16_t offset, int size) {
            // The shifted address is cut to 16 bits, which drops the enable bit and leaves the
            // location. 80009850h gives location 0098h, device 13h function 0, and a read at port
            // CFEh then reaches register 52h.
            return address_ & enabled ? read(address_ >> 8, (address_ & 0xFC) + offset, size) : UINT32_MAX;
        },
        [this](uint16_t offset, int size, uint32_t value) {
            if (address_ & enabled) write(address_ >> 8, (address_ & 0xFC) + offset, size, value);
        });
}

std::vector<PciFunction*> PciBus::functions() const {
    std::vector<PciFunction*> present = functions_;
    std::erase_if(present, [](PciFunction* function) { return !function->present; });
    std::ranges::sort(present, {}, [](PciFunction* function) { return function->address.location(); });
    return present;
}

PciFunction* PciBus::at(uint16_t location) const {
    for (PciFunction* function : functions_) {
        // Presence is tested at every access, so a function can vanish or return during a run.
        if (function->present && function->address.location() == location) return function;
    }
    return nullptr;
}

uint32_t PciBus::read(uint16_t location, uint8_t offset, int size) {
    PciFunction* function = at(location);
    return function ? function->read_config(offset, size) : UINT32_MAX;
}

void PciBus::write(uint16_t location, uint8_t offset, int size, uint32_t value) {
    if (PciFunction* function = at(location)) function->write_config(offset, size, value);
}

}  // namespace sim

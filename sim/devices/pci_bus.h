// PCI configuration space, and mechanism #1 at ports CF8h and CFCh.
#pragma once

#include "sim/machine/board.h"

namespace sim {

struct PciAddress {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;

    uint16_t location() const { return bus << 8 | device << 3 | function; }
};

// A function's 256 registers. A device derives from this and overrides the accesses that do something.
class PciFunction : public Device {
public:
    PciFunction(Board& board, PciAddress address, uint16_t vendor_id, uint16_t device_id);

    PciAddress address;
    bool present = true;
    std::array<uint8_t, 256> config{};
    std::array<uint8_t, 256> writable{};        // the bits that a write changes
    std::array<uint8_t, 256> cleared_by_one{};  // status bits, which record_state leaves out

    uint32_t get(uint8_t offset, int size = 4) const;
    void set(uint8_t offset, int size, uint32_t value);
    void define(uint8_t offset, int size, uint32_t value, uint32_t writable_bits);

    virtual uint32_t read_config(uint8_t offset, int size) { return get(offset, size); }
    virtual void write_config(uint8_t offset, int size, uint32_t value);

    // The writable bits, as "PCI 00:19.0 register 50h" for each dword.
    void record_state(MachineState& state) const override;
};

class PciBus : public Device {
public:
    explicit PciBus(Board& board);

    void plug(PciFunction& function) { functions_.push_back(&function); }

    // Those present, in the order of their locations.
    std::vector<PciFunction*> functions() const;

    uint32_t read(uint16_t location, uint8_t offset, int size);
    void write(uint16_t location, uint8_t offset, int size, uint32_t value);

private:
    PciFunction* at(uint16_t location) const;

    std::vector<PciFunction*> functions_;
    uint32_t address_ = 0;
};

}  // namespace sim

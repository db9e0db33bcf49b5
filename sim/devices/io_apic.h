// An I/O APIC with sixteen redirection entries, behind an index and a data register.
#pragma once

#include "sim/devices/apic_bus.h"

namespace sim {

// Turns edges on sixteen input lines into messages on the APIC bus. A program selects a register
// through offset 0 and accesses it through offset 10h, which is how it fills in the entries. For
// an edge, request looks up the line's pair of registers and, unless the entry is masked, passes
// its destination and low half to the bus.
class IoApic : public Device {
public:
    static constexpr int line_count = 16;
    static constexpr uint8_t entry(int line) {
        return 0x10 + 2 * line;
    }  // the destination is in the next one

    IoApic(Board& board, uint32_t base, uint8_t id) : address(base), bus_(board.get<ApicBus>()) {
        registers[id_register] = id << 24;
        registers[version_register] = (line_count - 1) << 16 | 0x11;
        for (int line = 0; line < line_count; ++line) registers[entry(line)] = masked;
        board.memory.map(
            base, 0x20, [this](uint32_t offset, int) { return offset == data ? registers[index_] : index_; },
            [this](uint32_t offset, int, uint32_t value) { write(offset, value); });
    }

    const uint32_t address;
    std::array<uint32_t, 256> registers{};
    std::map<uint8_t, uint32_t> bits_stuck_low;  // by register

    // A rising edge on an input.
    void request(int line) {
        const uint32_t low = registers[entry(line)];
        // An edge that comes in while the entry is masked is dropped, not kept for later.
        if (!(low & masked)) bus_.send_interrupt(registers[entry(line) + 1] >> 24, low);
    }

    void record_state(MachineState& state) const override {
        for (int line = 0; line < line_count; ++line) {
            state[format("I/O APIC %08Xh entry %d", address, line)] = registers[entry(line)];
        }
    }

private:
    static constexpr uint32_t data = 0x10;
    static constexpr uint8_t id_register = 0, version_register = 1;
    static constexpr uint32_t masked = 0x10000;

    void write(uint32_t offset, uint32_t value) {
        if (offset == 0) index_ = value;
        // The version register ignores writes. The map yields 0 for a register without stuck bits,
        // which leaves the value whole.
        if (offset == data && index_ != version_register) registers[index_] = value & ~bits_stuck_low[index_];
    }

    ApicBus& bus_;
    uint8_t index_ = 0;
};

}  // namespace sim

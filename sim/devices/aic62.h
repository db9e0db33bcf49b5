// An AIC-6260 ISA SCSI controller at port 340h, with nothing on its bus.
#pragma once

#include "sim/machine/board.h"

namespace sim {

// Serves 32 ports from a register array, with special handling at a few offsets. The stuck masks
// apply only to reads through the ports, so record_state shows the stored bytes. The port handlers
// capture this, so the object must not move once built.
class Aic62 : public Device {
public:
    static constexpr uint16_t base = 0x340;
    static constexpr uint8_t sxfrctl0 = 0x01, stcnt0 = 0x08, sstat0 = 0x0B, dmacntrl0 = 0x12;
    static constexpr uint8_t dmacntrl1 = 0x13, dmastat = 0x14, stack_port = 0x1D;

    explicit Aic62(Board& board) {
        for (size_t i = 0; i < stack.size(); ++i) stack[i] = 0x40 + i;
        board.ports.map(
            base, registers.size(),
            [this](uint16_t offset) { return (read(offset) & ~stuck_low[offset]) | stuck_high[offset]; },
            [this](uint16_t offset, uint8_t value) { write(offset, value); });
    }

    std::array<uint8_t, 32> registers = {0x00, 0x20, 0x04, 0, 0, 0, 0, 0, 0x12, 0x34, 0x56};
    std::array<uint8_t, 16> stack;

    // By register offset: bits that read the same whatever happens.
    std::array<uint8_t, 32> stuck_low{}, stuck_high{};
    bool clears_counters = true;

    // The stack pointer is scratch.
    void record_state(MachineState& state) const override {
        for (size_t i = 0; i < registers.size(); ++i) {
            if (i != dmacntrl1) state[format("AIC-6260 register %zXh", base + i)] = registers[i];
        }
        for (size_t i = 0; i < stack.size(); ++i) state[format("AIC-6260 stack %zXh", i)] = stack[i];
    }

private:
    static constexpr uint8_t clear_counters = 0x10, set_sdone = 0x80, sdone = 0x04;
    static constexpr uint8_t software_interrupt = 0x01, interrupt = 0x20, fifo_empty = 0x08;

    // The modulo keeps the index within the 16 cells: a pointer of 13h selects cell 3. Access
    // through the stack port leaves the pointer as it is.
    uint8_t& stack_top() { return stack[registers[dmacntrl1] % stack.size()]; }

    uint8_t read(uint8_t offset) {
        // Made up from dmacntrl0: 08h with its bit 0 clear, 28h with it set.
        if (offset == dmastat)
            return fifo_empty | (registers[dmacntrl0] & software_interrupt ? interrupt : 0);
        return offset == stack_port ? stack_top() : registers[offset];
    }

    void write(uint8_t offset, uint8_t value) {
        if (offset == stack_port) {
            stack_top() = value;
        } else if (offset == sstat0) {
            // The written byte itself is not stored: 80h sets bit 04h, 04h clears it, and 84h
            // leaves it clear because the set comes first.
            if (value & set_sdone) registers[sstat0] |= sdone;
            if (value & sdone) registers[sstat0] &= ~sdone;
        } else if (offset == sxfrctl0) {
            // Bit 10h acts at once and is not stored; it zeroes offsets 08h to 0Ah unless
            // clears_counters is off.
            if (value & clear_counters && clears_counters) std::fill_n(&registers[stcnt0], 3, 0);
            registers[offset] = value & ~clear_counters;
        } else {
            registers[offset] = value;
        }
    }
};

}  // namespace sim

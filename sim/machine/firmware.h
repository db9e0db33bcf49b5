// BIOS and DOS services. Each is a stub in the ROM that traps to host code, so programs can hook and chain
// them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "sim/machine/processor.h"

namespace sim {

// The registers of a service call. What a service changes goes back to the processor.
struct Call : Registers {
    Memory& memory;
    bool repeated = false;

    uint32_t ds_dx() const { return ds * 16 + dx; }
    uint32_t ds_si() const { return ds * 16 + si; }
    uint32_t es_bx() const { return es * 16 + bx; }
    uint32_t es_di() const { return es * 16 + di; }
    uint32_t es_si() const { return es * 16 + si; }

    // In an interrupt service: the flags that the caller gets back.
    void set_flag(uint16_t flag, bool on);
    void set_carry(bool on) { set_flag(carry_flag, on); }

    // In a far routine: the stack arguments, by their byte offset behind the return address.
    uint16_t word_argument(int offset) const { return memory.read16(ss * 16 + uint16_t(sp + 4 + offset)); }
    uint32_t pointer_argument(int offset) const {
        return word_argument(offset + 2) * 16 + word_argument(offset);
    }

    // The service has to wait: interrupts are taken, time passes, and it is called again.
    void repeat_later() { repeated = true; }
};

class Firmware {
public:
    explicit Firmware(Board& board) : board_(board) {}

    // Returns false for a function that is not its own; the services added before it are asked next.
    using InterruptService = std::function<bool(Call&)>;
    void serve_interrupt(uint8_t vector, InterruptService service);

    // A routine for a far call; the caller removes the arguments.
    FarAddress add_far_routine(std::function<void(Call&)> routine);

    // Machine code in the ROM: `before`, a trap to `routine`, then `after`.
    FarAddress add_stub(std::vector<uint8_t> before, std::function<void(Call&)> routine,
                        std::vector<uint8_t> after);

    // Bytes in the ROM, on a paragraph boundary; tables such as "$PnP" and "_MP_" go here too.
    FarAddress add_to_rom(std::span<const uint8_t> bytes);

    // False when the INT instruction before `address` is no trap.
    bool serve_trap(Processor& processor, uint32_t address);

private:
    Board& board_;
    uint16_t rom_offset_ = 0x8000;
    std::map<uint32_t, std::function<void(Call&)>> traps_;
    std::array<std::vector<InterruptService>, 256> services_;
};

}  // namespace sim

/*
 * Writes small stubs into the ROM and runs host functions when the processor reaches their traps.
 * Each routine is filed under the address behind its trap; serve_trap finds it by that address,
 * runs it on a copy of the registers and loads the copy back. The stub's closing instruction then
 * returns to the caller.
 */
#include "sim/machine/firmware.h"

#include "sim/machine/board.h"

namespace sim {
namespace {

constexpr uint16_t rom_segment = 0xF000;
constexpr uint16_t rom_space_end = 0xE000;
constexpr uint8_t trap_instruction[] = {0xCD, 0xFF};
constexpr uint8_t iret = 0xCF;
constexpr uint8_t retf = 0xCB;
constexpr Time service_time = 20 * microsecond;

}  // namespace

void Call::set_flag(uint16_t flag, bool on) {
    // IP lies at SP, CS at SP + 2 and the flags at SP + 4. IRET restores that word, so a change to
    // eflags would be lost.
    const uint32_t stacked_flags = ss * 16 + uint16_t(sp + 4);
    memory.write16(stacked_flags, (memory.read16(stacked_flags) & ~flag) | (on ? flag : 0));
}

void Firmware::serve_interrupt(uint8_t vector, InterruptService service) {
    auto& services = services_[vector];
    services.push_back(std::move(service));
    // Only the first service installs a stub. Later ones join the list, so a vector that a program
    // has hooked meanwhile stays hooked.
    if (services.size() > 1) return;
    const auto ask_services = [&services, vector](Call& call) {
        for (size_t i = services.size(); i-- > 0;) {
            if (services[i](call)) return;
        }
        throw RunError(format("unknown service: interrupt %02Xh with AX = %04Xh", vector, call.ax));
    };
    board_.memory.write32(vector * 4, add_stub({}, ask_services, {iret}).packed());
}

FarAddress Firmware::add_far_routine(std::function<void(Call&)> routine) {
    return add_stub({}, std::move(routine), {retf});
}

FarAddress Firmware::add_stub(std::vector<uint8_t> code, std::function<void(Call&)> routine,
                              std::vector<uint8_t> after) {
    for (const uint8_t byte : trap_instruction) code.push_back(byte);
    const size_t behind_trap = code.size();
    for (const uint8_t byte : after) code.push_back(byte);
    const FarAddress stub = add_to_rom(code);
    // For a stub at F000:8000 with no code before the trap, the key is F8002h.
    traps_[stub.linear() + behind_trap] = std::move(routine);
    return stub;
}

FarAddress Firmware::add_to_rom(std::span<const uint8_t> bytes) {
    if (rom_offset_ + bytes.size() > rom_space_end) throw RunError("the BIOS ROM is full");
    const FarAddress address{rom_segment, rom_offset_};
    // Goes to the cells directly, since the ROM's window drops writes.
    std::copy(bytes.begin(), bytes.end(), &board_.memory.cells()[address.linear()]);
    rom_offset_ += (bytes.size() + 15) / 16 * 16;
    return address;
}

bool Firmware::serve_trap(Processor& processor, uint32_t address) {
    const auto trap = traps_.find(address);
    if (trap == traps_.end()) return false;
    Call call{processor.registers(), board_.memory};
    board_.clock.advance(service_time);
    trap->second(call);
    if (call.repeated) {
        // Steps back onto the trap, so that it runs again after any interrupt is taken.
        call.ip -= sizeof trap_instruction;
        call.eflags |= Registers::interrupt_flag;
        board_.clock.advance(10 * service_time);
    }
    processor.set_registers(call);
    return true;
}

}  // namespace sim

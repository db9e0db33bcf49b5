/*
 * Sets up low memory, interrupt vectors and the basic BIOS services that a program expects after
 * power-on. The constructor fills the data area, installs the hardware handlers and registers the
 * video, disk, system, keyboard and 1Ah services. Time passes through the board's clock: a service
 * that has to wait asks to be repeated and is entered again, with its progress kept in the object
 * or the key queue. Keys and printed text go through the Console.
 */
#include "sim/bios/system_bios.h"

namespace sim {
namespace {

constexpr uint32_t memory_kib = SystemBios::data_area + 0x13;
constexpr uint32_t video_mode = SystemBios::data_area + 0x49;
constexpr uint32_t keyboard_flags = SystemBios::data_area + 0x96;
constexpr uint8_t enhanced_keyboard = 0x10;
constexpr uint8_t not_supported = 0x86;
constexpr uint8_t bad_disk_command = 0x01;

// The service returned claims any call that reaches it, so it suits the fallback for an interrupt.
// Services that add real functions must be asked before it.
Firmware::InterruptService refuse_with(uint8_t status) {
    return [status](Call& call) {
        call.ah = status;
        call.set_carry(true);
        return true;
    };
}

}  // namespace

SystemBios::SystemBios(Board& board) : board_(board), console_(board.get<Console>()) {
    Memory& memory = board.memory;
    Firmware& firmware = board.firmware;
    // Must come first, as it would wipe the vectors and data area values set below.
    std::ranges::fill(memory.cells().first(0x600), 0);
    memory.write16(memory_kib, Memory::base_memory_end / kib);
    memory.write8(video_mode, 3);
    memory.write8(keyboard_flags, enhanced_keyboard);
    // Starts the day's count at noon, half a day away from the midnight wrap.
    memory.write32(tick_count, ticks_per_day / 2);

    add_hardware_handlers();
    firmware.serve_interrupt(0x10, [this](Call& call) { return serve_video(call); });
    firmware.serve_interrupt(0x13, refuse_with(bad_disk_command));
    firmware.serve_interrupt(0x15, refuse_with(not_supported));
    firmware.serve_interrupt(0x15, [this](Call& call) { return serve_system(call); });
    firmware.serve_interrupt(0x16, [this](Call& call) { return serve_keyboard(call); });
    firmware.serve_interrupt(0x1A, refuse_with(not_supported));
}

void SystemBios::add_hardware_handlers() {
    Firmware& firmware = board_.firmware;
    const auto set_vector = [&](int vector, FarAddress handler) {
        board_.memory.write32(vector * 4, handler.packed());
    };
    // push ax; mov al, 20h; out 0A0h, al; out 20h, al; pop ax; iret
    const std::vector<uint8_t> end_slave_irq = {0x50, 0xB0, 0x20, 0xE6, 0xA0, 0xE6, 0x20, 0x58, 0xCF};
    const std::vector<uint8_t> end_master_irq = {0x50, 0xB0, 0x20, 0xE6, 0x20, 0x58, 0xCF};
    for (int line = 0; line < 8; ++line) {
        set_vector(0x08 + line, firmware.add_to_rom(end_master_irq));
        set_vector(0x70 + line, firmware.add_to_rom(end_slave_irq));
    }
    std::vector<uint8_t> finish_tick = {0xCD, 0x1C};  // int 1Ch
    for (const uint8_t byte : end_master_irq) finish_tick.push_back(byte);
    // Replaces the plain handler that the loop put on vector 08h, so it must follow the loop. A
    // tick is counted first, then int 1Ch runs, and the end of interrupt comes last.
    set_vector(0x08, firmware.add_stub(
                         {}, [this](Call&) { count_tick(); }, finish_tick));
    // A bare iret, so that the int 1Ch in each tick returns at once until a program hooks it.
    set_vector(0x1C, firmware.add_to_rom(std::vector<uint8_t>{0xCF}));
    set_vector(0x02, firmware.add_stub({}, [this](Call&) { ++unhandled_nmis; }, {0xCF}));
}

void SystemBios::count_tick() {
    // The count runs from 0 to ticks_per_day - 1; the wrap to 0 is what counts a midnight.
    const uint32_t ticks = (board_.memory.read32(tick_count) + 1) % ticks_per_day;
    board_.memory.write32(tick_count, ticks);
    if (ticks == 0) ++midnights;
}

bool SystemBios::serve_video(Call& call) {
    switch (call.ah) {
        // Drops bit 7, the request to keep the screen contents, so 83h is stored as mode 3.
        case 0x00: call.memory.write8(video_mode, call.al & 0x7F); return true;
        case 0x0E: console_.print(std::string(1, call.al)); return true;
        case 0x0F:
            call.ax = 80 << 8 | call.memory.read8(video_mode);
            call.bh = 0;
            return true;
        case 0xA0: return true;  // another adapter's extensions: a plain video BIOS changes nothing
        default: return false;
    }
}

bool SystemBios::serve_system(Call& call) {
    const uint32_t size = board_.memory.size();
    if (call.ah == 0x86) {
        wait(call);
    } else if (call.ax == 0xE801) {
        // AX and CX give KiB between 1 and 16 MiB, BX and DX 64 KiB blocks above that: 64 MiB
        // gives 15360 and 768. The max keeps the unsigned subtraction at 0 for smaller memories;
        // the size must be at least 1 MiB.
        call.ax = call.cx = (std::min(size, 16 * mib) - mib) / kib;
        call.bx = call.dx = (std::max(size, 16 * mib) - 16 * mib) / (64 * kib);
    } else {
        return false;
    }
    call.set_carry(false);
    return true;
}

void SystemBios::wait(Call& call) {
    const Time now = board_.clock.now();
    // Sets the deadline on the first entry only; a repeated call would otherwise push it back
    // forever. CX = 1 and DX = 86A0h mean 100000 microseconds.
    if (!wait_end_) wait_end_ = now + (Time{call.cx} << 16 | call.dx) * microsecond;
    if (now < *wait_end_) return call.repeat_later();
    // Clears the deadline so that the next wait starts afresh.
    wait_end_.reset();
}

bool SystemBios::serve_keyboard(Call& call) {
    auto& keys = console_.keys;
    // Folds the enhanced functions 10h and 11h into 00h and 01h.
    switch (call.ah & ~0x10) {
        case 0x00:
            if (keys.empty() && console_.on_key_wait) console_.on_key_wait();
            // Tests again because on_key_wait may have supplied a key. If not, time moves on 50 ms
            // before the call repeats, so a waiting program does not freeze the clock.
            if (keys.empty()) {
                board_.clock.advance(50 * millisecond);
                call.repeat_later();
            } else {
                call.ax = keys.front();
                keys.pop_front();
            }
            return true;
        case 0x01:
            // Leaves the key in the queue for a later read. With no key, AX is unchanged and the
            // zero flag is set.
            if (!keys.empty()) call.ax = keys.front();
            call.set_flag(Registers::zero_flag, keys.empty());
            return true;
        default: return false;
    }
}

void SystemBios::record_state(MachineState& state) const {
    for (int vector = 0; vector < 256; ++vector)
        state[format("vector %02Xh", vector)] = board_.memory.read32(vector * 4);
    state["unhandled NMIs"] = unhandled_nmis;
    state["video mode"] = board_.memory.read8(video_mode);
}

}  // namespace sim

/*
 * Shows the module's memories to the host as the ATU and the memory controller are programmed. A
 * configuration write to the ATU runs after_write, and a dword stored through the register window
 * leads to map_memories(). Both mapping methods work out where things belong now and remap only
 * when that differs from what is in place. The DRAM is plain storage unless parity or stuck bits
 * need read_dram() and write_dram() to see the accesses.
 */
#include "sim/devices/x470.h"

#include <cstring>
#include <utility>

#include "build_settings.h"

namespace sim {
namespace {

// Configuration registers.
constexpr uint8_t command = 0x04, self_test = 0x0C, base_address = 0x10, rom_base = 0x30,
                  bridge_control = 0x40;
constexpr uint8_t inbound_translate = 0x44, rom_limit = 0x74, rom_translate = 0x78, atu_configuration = 0x88;
constexpr uint8_t atu_status = 0x90;
constexpr uint32_t memory_enable = 0x02, self_test_start = 1 << 30, self_test_enable = 0x08,
                   parity_error = 0x40;

// Registers behind the window.
constexpr uint16_t first_register = 0x1000, window_size = 0x2000, atu_mirror = 0x1200;
constexpr uint16_t memory_controller = 0x1500, flash_base = 0x1504, sram_base = 0x1510;
constexpr uint16_t dram_configuration = 0x151C, dram_base = 0x1520, parity_control = 0x1530;
constexpr uint16_t error_address = 0x1538;
constexpr uint32_t parity_on = 0x01, parity_even = 0x02;

constexpr uint32_t sram_space = 0x20000;  // the status register follows it
constexpr uint32_t window_reach = 0x10000000;

struct WritableBits {
    uint8_t offset;
    uint32_t bits;
};

constexpr WritableBits bridge_bits[] = {
    {command, 0x0147},  {0x0C, 0xF8FF},     {0x18, 0xF8FFFFFF},
    {0x20, 0xFFF0FFF0}, {0x24, 0xFFF0FFF0}, {bridge_control, 0x000F0063},
    {0x54, 0xF0F0},     {0x58, 0xFFF0FFF0}, {0x5C, 0x07},
};

// With F0000000h writable in the base address, a write can put the window only at multiples of 256
// MB, which is also window_reach.
constexpr WritableBits atu_bits[] = {
    {command, 0x0356},
    {self_test, 0x4F00F8FF},
    {base_address, 0xF0000000},
    {rom_base, 0xFFFFF801},
    {0x3C, 0xFF},
    {inbound_translate, 0xFFFFF000},
    {0x48, 0xFFFFF000},
    {0x54, 0xFFFFFFFC},
    {0x5C, 0xFFFFFFFC},
    {0x60, 0xFFFFFFFC},
    {0x64, UINT32_MAX},
    {rom_limit, 0xFFFFF000},
    {rom_translate, 0xFFFFF000},
    {atu_configuration, 0x0A4E},
    {0x98, 0x0206},
    {0x9C, 0xFFFFFFFC},
    {0xA0, UINT32_MAX},
};

// A configuration is for chips that make up to 4, 16 or 64 MB. Under one that is meant for larger chips the
// address lines do not fit, and only the start of the DRAM works.
uint32_t reachable_dram(uint32_t configuration, uint32_t fitted) {
    const uint32_t largest = configuration == 0x29 ? 4 * mib : configuration == 0x2B ? 16 * mib : 64 * mib;
    // With 16 MB fitted, a configuration for 64 MB leaves 1 MB, since 16 is no more than 64 / 4.
    // One for 16 MB gives all 16, and one for 4 MB gives 4.
    return fitted <= largest / 4 ? mib : std::min(fitted, largest);
}

}  // namespace

X470::Function::Function(Board& board, uint8_t number, std::vector<uint8_t> window_registers)
    : PciFunction(board, {0, 14, number}, settings::chipset_vendor_id, settings::x470_device_id),
      window_registers_(std::move(window_registers)) {}

void X470::Function::write_config(uint8_t offset, int size, uint32_t value) {
    PciFunction::write_config(offset, size, value);
    // The hook gets the offset of the dword, so a byte written at 0Fh still counts as a write to
    // the self-test register at 0Ch.
    if (after_write) after_write(offset & ~3);
}

void X470::Function::record_state(MachineState& state) const {
    MachineState own;
    PciFunction::record_state(own);
    for (const uint8_t offset : window_registers_)
        std::erase_if(own, [&](const auto& entry) { return entry.first.ends_with(format("%02Xh", offset)); });
    state.merge(own);
}

X470::X470(Board& board, Qdm& module)
    : bridge(board.add<Function>(0, std::vector{bridge_control})),
      atu(board.add<Function>(
          1, std::vector{command, base_address, rom_base, inbound_translate, rom_limit, rom_translate})),
      board_(board),
      module_(module) {
    for (const auto& [offset, bits] : bridge_bits) bridge.define(offset, 4, 0, bits);
    for (const auto& [offset, bits] : atu_bits) atu.define(offset, 4, 0, bits);
    bridge.set(0x08, 4, 0x06040013);
    atu.set(0x08, 4, 0x05800013);
    atu.cleared_by_one[atu_status] = parity_error;
    atu.after_write = [this](uint8_t offset) {
        // The stuck bits go first, as both mapping calls below read the base address back.
        if (offset == base_address) atu.set(base_address, 4, atu.get(base_address) & ~window_base_stuck_low);
        if (offset == self_test) start_self_test();
        map_registers();
        map_memories();
    };
}

void X470::start_self_test() {
    // A new write to the register drops the test still running, even if it starts none itself.
    if (self_test_end_) board_.clock.cancel(*self_test_end_);
    if (!(atu.get(self_test) & self_test_start && atu.get(atu_configuration) & self_test_enable)) return;
    // The code replaces the whole top byte, which also holds the start bit, so a code of 0 shows
    // the test as ended. It goes straight into config and so does not run the hook again.
    self_test_end_ =
        board_.clock.after(self_test_time, [this] { atu.config[self_test + 3] = self_test_code; });
}

uint32_t X470::register_at(uint16_t offset) const {
    return registers.contains(offset) ? registers.at(offset) : 0;
}

uint32_t X470::read_window(uint32_t offset) {
    if ((offset & ~0xFF) == atu_mirror) return atu.get(offset & 0xFC);
    return register_at(offset) & ~stuck_low[offset];
}

void X470::write_window(uint32_t offset, uint32_t value) {
    if ((offset & ~0xFF) == atu_mirror) return atu.write_config(offset & 0xFC, 4, value);
    if (offset < first_register) return;
    registers[offset] = value;
    map_memories();
}

uint32_t X470::read_dram(uint32_t offset) {
    const uint32_t control = register_at(parity_control);
    const bool wrong =
        even_parity_[offset / 4] != bool(control & parity_even) || offset == module_.bad_parity_offset;
    // Only the first error is latched: later ones leave the recorded address alone until the
    // program clears the status bit by writing a one to it. The data is returned either way.
    if (wrong && control & parity_on && checks_parity && !(atu.config[atu_status] & parity_error)) {
        atu.config[atu_status] |= parity_error;
        registers[error_address] = register_at(dram_base) + offset;
    }
    uint32_t value;
    memcpy(&value, &module_.dram[offset & ~3], sizeof value);
    return value & ~Qdm::stuck_bits(module_.dram_stuck, offset);
}

void X470::write_dram(uint32_t offset, uint32_t value) {
    // Kept for each dword, so one written with parity_even set reads as wrong once the program
    // clears that bit.
    even_parity_[offset / 4] = register_at(parity_control) & parity_even;
    memcpy(&module_.dram[offset & ~3], &value, sizeof value);
}

// 0 stands for a closed window: memory access is off or no base is set.
uint32_t X470::window_base() const { return atu.get(command) & memory_enable ? atu.get(base_address) : 0; }

X470::Layout X470::wanted_layout() const {
    Layout layout;
    const uint32_t base = window_base();
    if (base == 0 || !module_.fitted || !module_.answers) return layout;

    // The DRAM answers at its own address while the ATU translates to that, else where the window shows it.
    const uint32_t translate = atu.get(inbound_translate);
    const uint32_t local = register_at(dram_base);
    // The subtraction is unsigned, so a DRAM below the translated address gives a huge distance
    // and stays hidden. With base E0000000h, translate A0000000h and dram_base A1000000h, the
    // distance is 01000000h and the host finds the DRAM at E1000000h.
    if (local != 0 && local - translate < window_reach) {
        layout.dram = local == translate ? local : base + local - translate;
        layout.dram_bytes = reachable_dram(register_at(dram_configuration), module_.dram.size());
        layout.dram_watched = register_at(parity_control) & parity_on || module_.dram_stuck;
    }
    if (translate == base) layout.sram = register_at(sram_base);
    // Bit 0 of rom_base enables the ROM. The limit has no writable bits below bit 12, so it masks
    // that bit out of the address.
    if (atu.get(rom_base) & 1 && atu.get(rom_translate) == register_at(flash_base))
        layout.flash = atu.get(rom_base) & atu.get(rom_limit);
    return layout;
}

void X470::map_registers() {
    if (window_base() == mapped_base_) return;
    if (register_window_) board_.memory.unmap(*register_window_);
    // Without this, a window that was closed would be unmapped a second time at the next opening.
    register_window_.reset();
    mapped_base_ = window_base();
    if (mapped_base_ == 0) return;
    register_window_ = board_.memory.map(
        mapped_base_, window_size, [this](uint32_t offset, int) { return read_window(offset); },
        [this](uint32_t offset, int, uint32_t value) { write_window(offset, value); });
}

void X470::map_memories() {
    if (wanted_layout() == layout_) return;
    layout_ = wanted_layout();
    Memory& memory = board_.memory;
    for (const Memory::Id window : std::exchange(memory_windows_, {})) memory.unmap(window);

    if (layout_.dram_watched) {
        // New entries are false, which stands for odd parity. The earlier ones are kept, so
        // turning parity off and on again does not lose them.
        even_parity_.resize(module_.dram.size() / 4);
        memory_windows_.push_back(memory.map(
            layout_.dram, layout_.dram_bytes, [this](uint32_t offset, int) { return read_dram(offset); },
            [this](uint32_t offset, int, uint32_t value) { write_dram(offset, value); }));
    } else if (layout_.dram) {
        memory_windows_.push_back(
            memory.map_storage(layout_.dram, std::span(module_.dram).first(layout_.dram_bytes)));
    }
    if (layout_.sram) {
        memory_windows_.push_back(memory.map(
            layout_.sram, sram_space + 4,
            [this](uint32_t offset, int) {
                return offset < sram_space ? module_.read_sram(offset) : module_.read_status();
            },
            [this](uint32_t offset, int, uint32_t value) {
                offset < sram_space ? module_.write_sram(offset, value) : module_.write_status(value);
            }));
    }
    if (layout_.flash) memory_windows_.push_back(memory.map_storage(layout_.flash, module_.flash, false));
}

// The memory controller's set-up belongs to the window, and stays too.
void X470::record_state(MachineState& state) const {
    for (const auto& [offset, value] : registers) {
        // This leaves out 1500h to 152Fh, while parity_control at 1530h is still recorded.
        const bool set_up = offset >= memory_controller && offset < parity_control;
        if (!set_up && offset != error_address) state[format("x470 register %04Xh", offset)] = value;
    }
}

void X470::power_cycle() {
    // These go through write_config() so that the hook runs: clearing command closes the window,
    // and the memories' mappings go with it. The dwords in registers keep their values.
    for (const uint8_t offset : {command, base_address, rom_base, inbound_translate})
        atu.write_config(offset, 4, 0);
}

}  // namespace sim

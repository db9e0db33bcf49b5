/*
 * Puts the ASIC's eight ports wherever one of two decoders says, and serves its registers and POST
 * codes there. A decoder works out the address from its own registers after a write to them and
 * passes it to select_at(), or passes none to take the ASIC off the ports. The ASIC's index and
 * captured codes survive such a move.
 */
#include "sim/devices/brumal.h"

namespace sim {
namespace {

constexpr uint16_t post_port = 0, index_port = 5, data_port = 6;
constexpr unsigned fifo_size = 32;

constexpr uint16_t trux_device_id = 0x0C03;  // made up: no program asks for it
constexpr uint8_t trux_decode_register = 0x38;

constexpr uint8_t device_register = 0x07, id_register = 0x20, select_index_register = 0x23,
                  select_data_register = 0x24, activate_register = 0x30, base_register = 0x60;
constexpr uint8_t decode_device = 8;
constexpr uint16_t device_base = 0x0E40;
constexpr uint8_t select_eight_ports = 0x47;
constexpr std::array<uint8_t, 2> routed_to_asic = {0x01, 0xF9};

}  // namespace

void Brumal::select_at(std::optional<uint16_t> base) {
    // The old claim goes first, so the ASIC never answers at two addresses, even when the same
    // base is selected again.
    if (claim_) ports_.unmap(*claim_);
    claim_.reset();
    if (!base) return;
    claim_ = ports_.map(
        *base, 8, [this](uint16_t offset) { return offset == data_port ? read(index_++) : 0xFF; },
        [this](uint16_t offset, uint8_t value) {
            if (offset == post_port) capture_post_code(value);
            if (offset == index_port) index_ = value;
            if (offset == data_port) write(index_++, value);
        });
}

void Brumal::initialize() {
    HardwareMonitor::initialize();
    captured_ = 0;
}

void Brumal::capture_post_code(uint8_t code) {
    // The first 32 codes fill registers 00h to 1Fh and later ones are dropped, though each of
    // those sets the FIFO bit again.
    if (captured_ < fifo_size) registers[captured_++] = code;
    if (captured_ == fifo_size && !fifo_overflow_dead) status_ |= fifo_bit;
}

TruxDecode::TruxDecode(Board& board, Brumal& asic)
    : PciFunction(board, {0, 15, 0}, settings::chipset_vendor_id, trux_device_id), asic_(asic) {
    // Bits 1 and 2 cannot be written, which keeps the address on a multiple of eight: a write of
    // 0C87h leaves 0C81h, and the ASIC answers at 0C80h.
    define(trux_decode_register, 4, 0, 0xFFF9);
}

void TruxDecode::write_config(uint8_t offset, int size, uint32_t value) {
    // The base class stores the value first, so that the register read back below is whole even
    // after a write to a part of it.
    PciFunction::write_config(offset, size, value);
    const uint16_t decode = get(trux_decode_register);
    asic_.select_at(decode & 1 ? std::optional<uint16_t>(decode - 1) : std::nullopt);
}

SuperIoDecode::SuperIoDecode(Board& board, Brumal& asic, uint16_t port, uint8_t id) : asic_(asic) {
    chip_registers_[id_register] = id;
    // These registers show the base but do not move the device: its ports are mapped once, below.
    device_registers_[decode_device][base_register] = device_base >> 8;
    device_registers_[decode_device][base_register + 1] = device_base & 0xFF;
    board.ports.map(
        port, 2, [this](uint16_t offset) { return offset == 0 ? index_ : selected_register(); },
        [this](uint16_t offset, uint8_t value) {
            (offset == 0 ? index_ : selected_register()) = value;
            route();
        });
    board.ports.map(
        device_base, 2, [this](uint16_t offset) { return device_active() ? device_ports_[offset] : 0xFF; },
        [this](uint16_t offset, uint8_t value) {
            if (device_active()) device_ports_[offset] = value;
            route();
        });
}

void SuperIoDecode::record_state(MachineState& state) const {
    state["super-I/O device active"] = device_active();
    state["super-I/O device ports"] = device_ports_[1] << 8 | device_ports_[0];
    state["super-I/O chip select"] = chip_select_[0] << 16 | chip_select_[1] << 8 | chip_select_[2];
}

uint8_t& SuperIoDecode::selected_register() {
    // Index 24h is a window on the four chip-select bytes, of which register 23h picks one. Other
    // indexes below 30h belong to the chip, and the rest to the logical device in register 07h,
    // whose registers start as zeros on first use.
    if (index_ == select_data_register) return chip_select_[chip_registers_[select_index_register] % 4];
    if (index_ < chip_registers_.size()) return chip_registers_[index_];
    return device_registers_[chip_registers_[device_register]][index_];
}

bool SuperIoDecode::device_active() const {
    // The constructor has made this device's entry, so at() finds it.
    return device_registers_.at(decode_device)[activate_register] & 1;
}

void SuperIoDecode::route() {
    // Chip-select bytes 0Ch, 80h, 47h with device ports 01h, F9h put the ASIC at 0C80h. The
    // activate bit guards access to the device ports but not a route already set up.
    const bool routed = chip_select_[2] == select_eight_ports && device_ports_ == routed_to_asic;
    asic_.select_at(routed ? std::optional<uint16_t>(chip_select_[0] << 8 | chip_select_[1]) : std::nullopt);
}

}  // namespace sim

/*
 * Passes port reads and writes through access, which picks the array and cell that the offset
 * stands for and moves the data ports' positions on. Because of that side effect, read and write
 * each call it exactly once. After it, read applies the stuck bits, and write handles the bits
 * that reset a position before it stores the byte. Using a register other than host control
 * without the pause bit set adds to used_while_running, so a driver must pause first to keep that
 * at 0.
 */
#include "sim/devices/aic78.h"

namespace sim {
namespace {

constexpr uint8_t sequencer_control = 0x60, sequencer_data = 0x61, sequencer_address = 0x62;
constexpr uint8_t scb_pointer = 0x90, fifo_control = 0x93, fifo_data = 0x99, scb_page = 0xA0;
constexpr uint8_t load_ram = 0x01, reset_address = 0x02, fifo_reset = 0x01, running = 0x02, paused = 0x04;
constexpr uint8_t last_instruction_byte_bits = 0x1F;

// What a driver might have left.
Aic78::Cells used_cells(size_t count, uint8_t bits = 0xFF) {
    Aic78::Cells cells(count);
    // The i / 32 term keeps the pattern from repeating every 256 cells: cell 0 gets 0Bh and cell
    // 256 gets 13h, where i * 37 alone would give both the same.
    for (size_t i = 0; i < count; ++i) cells[i] = (i * 37 + i / 32 + 11) & bits;
    return cells;
}

}  // namespace

Aic78::Aic78(Board& board, PciAddress place, uint16_t device_id, uint16_t io_base)
    : PciFunction(board, place, 0x9004, device_id),
      registers(used_cells(256)),
      sequencer_ram(used_cells(1024, last_instruction_byte_bits)),
      fifo(used_cells(256)),
      scb_array(used_cells(512)) {
    set(0x08, 4, 0x01000003);  // a SCSI controller of revision 3
    set(0x10, 4, io_base | 1);
    set(0x3C, 1, 11);
    registers[sequencer_control] = 0x80;
    registers[scb_pointer] = 3;
    registers[fifo_control] = 0;
    registers[host_control] = running;
    board.ports.map(
        io_base, 256, [this](uint16_t offset) { return read(offset); },
        [this](uint16_t offset, uint8_t value) { write(offset, value); });
}

// The cell behind a register; the data ports move on to their next one.
Aic78::Place Aic78::access(uint8_t offset, bool writing) {
    // The sequencer may change any of them meanwhile, and a driver's data with them.
    if (offset != host_control && !(registers[host_control] & paused)) ++used_while_running;
    // The 8-bit counters wrap at 256, the FIFO's size, so the index stays in range.
    if (offset == fifo_data) return {fifo, writing ? fifo_in_++ : fifo_out_++};
    // With the pointer at 3, offset A5h is cell 101.
    if (offset >= scb_page && offset < scb_page + 32)
        return {scb_array, registers[scb_pointer] % 16u * 32 + offset - scb_page};
    if (offset != sequencer_data || !(registers[sequencer_control] & load_ram)) return {registers, offset};

    // Four bytes make an instruction: address 2 with byte 1 is cell 9. Reads and writes share this
    // position, and the address moves on after the fourth byte.
    const size_t index = registers[sequencer_address] * 4 + instruction_byte_;
    instruction_byte_ = (instruction_byte_ + 1) % 4;
    if (instruction_byte_ == 0) ++registers[sequencer_address];
    return {sequencer_ram, index};
}

uint8_t Aic78::read(uint8_t offset) {
    const auto [cells, index] = access(offset, false);
    const bool faulty = &cells == stuck.cells && index == stuck.index;
    return faulty ? (cells[index] & ~stuck.low) | stuck.high : cells[index];
}

void Aic78::write(uint8_t offset, uint8_t value) {
    const auto [cells, index] = access(offset, true);
    if (&cells == &sequencer_ram && index % 4 == 3) value &= last_instruction_byte_bits;
    if (offset == sequencer_control && value & reset_address) {
        registers[sequencer_address] = registers[sequencer_address + 1] = instruction_byte_ = 0;
        value &= ~reset_address;
    }
    if (offset == host_control && ignores_pause) value &= ~paused;
    if (offset == fifo_control && value & fifo_reset) fifo_in_ = fifo_out_ = 0;
    cells[index] = value;
}

void Aic78::record_state(MachineState& state) const {
    const auto record = [&](const char* name, const Cells& cells, size_t first = 0) {
        for (size_t i = 0; i < cells.size(); ++i) {
            const size_t index = (first + i) % cells.size();
            if (&cells == stuck.cells && index == stuck.index) continue;
            state[format("host adapter %u %s %zXh", address.device, name, i)] = cells[index];
        }
    };
    state[format("host adapter %u used while running", address.device)] = used_while_running;
    record("register", registers);
    record("sequencer RAM", sequencer_ram);
    // Starting at fifo_out_ names the cells by their distance from the next byte to be read,
    // wherever the counters stand.
    record("FIFO", fifo, fifo_out_);
    record("SCB array", scb_array);
}

}  // namespace sim

/*
 * Models the display controller at the level of its bus lines. The host puts a byte on the data
 * port and sets the lines through the control port; the fall of the strobe completes the cycle,
 * which runs an instruction or moves a data byte and then keeps the controller busy for a while.
 * Without the interface bit in the board register, no cycle completes and reads give FFh.
 */
#include "sim/devices/character_display.h"

namespace sim {
namespace {

constexpr uint8_t interface_on = 0x10;
constexpr uint8_t select_data = 0x01;
constexpr uint8_t select_read = 0x02;
constexpr uint8_t strobe = 0x04;

}  // namespace

CharacterDisplay::CharacterDisplay(Board& board) : clock_(board.clock) {
    board.ports.map(
        0xC02, 1, [this](uint16_t) { return board_register_; },
        [this](uint16_t, uint8_t value) { board_register_ = value; });
    board.ports.map(0xCC0, 1, nullptr, [this](uint16_t, uint8_t value) { write_control(value); });
    board.ports.map(
        0xCC1, 1, [this](uint16_t) { return read_bus(); }, [this](uint16_t, uint8_t value) { bus_ = value; });
}

std::string CharacterDisplay::visible(int line) const {
    std::string text(16, ' ');
    if (!display_on_ || (line == 1 && !two_lines_)) return text;
    // The view wraps within its own line of 40 cells: at shift 30, column 10 shows the line's
    // first cell again.
    for (int i = 0; i < 16; ++i) text[i] = cell(line * second_line + (i + shift_) % line_length);
    return text;
}

char CharacterDisplay::cell(uint8_t address) const {
    return stuck_cells.contains(address) ? stuck_cells.at(address) : cells_[address];
}

uint8_t CharacterDisplay::read_bus() const {
    if (!(board_register_ & interface_on) || !(control_ & strobe) || !(control_ & select_read)) return 0xFF;
    return control_ & select_data ? cell(address_) : busy() << 7 | address_;
}

void CharacterDisplay::write_control(uint8_t value) {
    // The cycle ends when the strobe goes from 1 to 0. end_cycle() needs the lines as they were
    // during the cycle, so control_ changes afterwards.
    if ((board_register_ & interface_on) && (control_ & ~value & strobe)) end_cycle();
    control_ = value;
}

// A busy controller answers only status reads, and loses anything else.
void CharacterDisplay::end_cycle() {
    if (busy() || (control_ & (select_data | select_read)) == select_read) return;
    // A count of 1 lets this cycle through and then leaves busy() true for good, so the count
    // never falls below 0.
    if (hangs_after) --*hangs_after;
    // This comes before execute(), which sets a longer time for clear and home.
    busy_until_ = clock_.now() + 40 * microsecond;
    if (!(control_ & select_data)) return execute(bus_);
    if (!(control_ & select_read)) cells_[address_] = bus_;
    advance();
}

void CharacterDisplay::execute(uint8_t instruction) {
    if (instruction & 0x80) {
        address_ = instruction & 0x7F;
    } else if ((instruction & 0xE0) == 0x20) {
        two_lines_ = instruction & 0x08;
    } else if ((instruction & 0xF8) == 0x18) {
        // Adding 39 modulo 40 is a step back by one that never goes negative.
        shift_ = (shift_ + (instruction & 0x04 ? line_length - 1 : 1)) % line_length;
    } else if ((instruction & 0xF8) == 0x08) {
        display_on_ = instruction & 0x04;
    } else if (instruction < 0x04) {
        if (instruction == 0x01) std::ranges::fill(cells_, ' ');
        address_ = shift_ = 0;
        busy_until_ = clock_.now() + 1640 * microsecond;
    }
}

void CharacterDisplay::advance() {
    // After 27h comes 40h, the start of the second line, and after 67h comes 00h.
    if (++address_ % second_line >= line_length) address_ = (address_ & second_line) ^ second_line;
    address_ &= 0x7F;
}

}  // namespace sim

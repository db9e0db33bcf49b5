// The front panel's display controller, an HD44780 type behind a control port and a data port.
#pragma once

#include <stdint.h>

#include <span>

// The control port's bits.
constexpr uint8_t fpd_instruction = 0x00;
constexpr uint8_t fpd_data = 0x01;
constexpr uint8_t fpd_read = 0x02;
constexpr uint8_t fpd_strobe = 0x04;

constexpr uint8_t fpd_no_answer = 0xFF;
constexpr uint8_t fpd_visible_columns = 16;

// Switches the interface on and forgets earlier time-outs.
void fpd_open();

// Whether any access since then gave up. The value read cannot tell: FFh is also the all-pixels character.
bool fpd_timed_out();

// Waits until the controller is ready, then makes one bus cycle. Gives the byte read, 0 or fpd_no_answer.
uint8_t fpd_port_access(uint8_t control, uint8_t data = 0);

inline void fpd_command(uint8_t code) { fpd_port_access(fpd_instruction, code); }
inline void fpd_clear_display() { fpd_command(0x01); }
inline void fpd_return_home() { fpd_command(0x02); }
inline void fpd_entry_mode(bool increment, bool shift) { fpd_command(0x04 | increment << 1 | shift); }
inline void fpd_display_control(bool display, bool cursor, bool blink) {
    fpd_command(0x08 | display << 2 | cursor << 1 | blink);
}
inline void fpd_shift(bool whole_display, bool right) { fpd_command(0x10 | whole_display << 3 | right << 2); }
inline void fpd_function_set(bool eight_bit, bool two_lines, bool tall_font) {
    fpd_command(0x20 | eight_bit << 4 | two_lines << 3 | tall_font << 2);
}
inline void fpd_set_generator_address(uint8_t address) { fpd_command(0x40 | address); }
inline void fpd_set_display_address(uint8_t address) { fpd_command(0x80 | address); }
inline uint8_t fpd_read_status() { return fpd_port_access(fpd_instruction | fpd_read); }

// Two lines, cursor on, blank, at the home position.
void fpd_initialise();

// A position outside the display's memory becomes the nearest one inside.
void fpd_set_position(uint8_t line, uint8_t column);

// Writes at most one line's worth.
void fpd_write_text(const char* text);

// Fills the buffer but for its last byte, which terminates the text.
void fpd_read_text(std::span<char> text);

/*
 * Talks to the display controller through two ports, one bus cycle per byte. Commands, text and
 * reads go through fpd_port_access, which waits for the busy flag to clear before it starts the
 * cycle. The first time-out sets a shared flag that blocks later accesses until fpd_open clears
 * it.
 */
#include "modules/peripheral/lcdcheck/hd44780.h"

#include <algorithm>

#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t board_register = 0x0C02;
constexpr uint8_t board_display_on = 0x10;
constexpr uint16_t control_port = 0x0CC0;
constexpr uint16_t data_port = 0x0CC1;

constexpr uint8_t status_busy = 0x80;
constexpr uint32_t busy_tries = 65535;  // of four port accesses each: some 260 ms at a microsecond an access
constexpr uint8_t line_length = 40;
constexpr uint8_t second_line_address = 0x40;

bool timed_out;

uint8_t bus_cycle(uint8_t control, uint8_t data) {
    uint8_t result = 0;
    // The control lines are set before the strobe rises. A read takes its byte while the strobe is
    // high; a write is latched as it falls, so the data must be out by then.
    outb(control_port, control);
    outb(control_port, control | fpd_strobe);
    if (control & fpd_read) {
        result = inb(data_port);
    } else {
        outb(data_port, data);
    }
    outb(control_port, control);
    return result;
}

bool is_ready() { return !(bus_cycle(fpd_instruction | fpd_read, 0) & status_busy); }

}  // namespace

void fpd_open() {
    set_port_bits(board_register, board_display_on);
    timed_out = false;
}

bool fpd_timed_out() { return timed_out; }

// Once one access is lost the address counter is unknown, so the rest are not tried.
uint8_t fpd_port_access(uint8_t control, uint8_t data) {
    timed_out = timed_out || !poll_until(Tries(busy_tries), is_ready);
    return timed_out ? fpd_no_answer : bus_cycle(control, data);
}

void fpd_initialise() {
    fpd_open();
    fpd_function_set(/*eight_bit=*/true, /*two_lines=*/true, /*tall_font=*/false);
    fpd_entry_mode(/*increment=*/true, /*shift=*/false);
    fpd_display_control(/*display=*/true, /*cursor=*/true, /*blink=*/false);
    fpd_clear_display();
    fpd_return_home();
}

void fpd_set_position(uint8_t line, uint8_t column) {
    fpd_set_display_address((line > 0 ? second_line_address : 0) +
                            std::min<uint8_t>(column, line_length - 1));
}

void fpd_write_text(const char* text) {
    for (int i = 0; i < line_length && text[i] != '\0'; ++i) fpd_port_access(fpd_data, text[i]);
}

void fpd_read_text(std::span<char> text) {
    // The buffer must hold at least one byte. After a time-out the remaining characters become
    // fpd_no_answer.
    for (char& character : text.first(text.size() - 1)) character = fpd_port_access(fpd_data | fpd_read);
    text.back() = '\0';
}

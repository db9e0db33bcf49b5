/*
 * Reaches byte registers behind an index and data pair, above all the one with the I2C lines.
 * Accesses wait on a busy bit, and the first wait that runs out sets window_failed, which is never
 * cleared. set_up stores the control value without strobes in kept_control. The two line functions
 * build on that value and on the index resting at lines_index, so tv_window_open has to come
 * before them.
 */
#include "modules/peripheral/tvcheck/tv_window.h"

#include "modules/peripheral/tvcheck/adapter_registers.h"
#include "runtime/poll.h"

namespace {

constexpr uint16_t control_register = 0xFCC0;
constexpr uint16_t strobe_timing_register = 0xFCC4;
constexpr uint16_t index_register = 0xFCC8;
constexpr uint16_t data_register = 0xFCCC;

constexpr uint32_t control_read_strobe = bit(26);
constexpr uint32_t control_strobes = bit(26) | bit(27);
constexpr uint32_t control_busy = bit(30);
constexpr uint32_t control_enable = bit(31);
// Set-up keeps only these bits of the control register and clears the rest, both strobes included,
// before it sets control_set_at_set_up, which contains the enable bit.
constexpr uint32_t control_kept_at_set_up = 0x700C4808;
constexpr uint32_t control_set_at_set_up = 0x8003B0B0;
constexpr uint16_t strobe_timing = 0x8387;
constexpr uint32_t dac_feature_connector = bit(14);

constexpr uint8_t pin_function_index = 0x08;
constexpr uint8_t pins_as_i2c = 0x15;
constexpr uint8_t id_index = 0x0B;
constexpr uint8_t window_id = 0x1A;
constexpr uint8_t lines_index = 0x18;
constexpr uint8_t i2c_settings[][2] = {
    {pin_function_index, pins_as_i2c}, {0x19, 0x55}, {0x1A, 0x00}, {0x1B, 0x00}};

bool window_failed;
uint32_t kept_control;

bool wait_until_idle() {
    const auto idle = [] { return !(kit_read_register(control_register) & control_busy); };
    // After one failure the poll is skipped, so later calls return at once instead of using up 256
    // tries each.
    window_failed = window_failed || !poll_until(Tries(256), idle);
    return !window_failed;
}

// The index rests on the line byte, so that the bus can be clocked without setting it every time.
void write_index(uint8_t index, uint8_t value) {
    if (!wait_until_idle()) return;
    change_register(control_register, control_strobes);
    kit_write_register(index_register, index);
    kit_write_register(data_register, value);
    if (index != lines_index) kit_write_register(index_register, lines_index);
}

uint8_t read_index(uint8_t index) {
    if (!wait_until_idle()) return 0;
    kit_write_register(index_register, index);
    const uint32_t control = kit_read_register(control_register);
    // The strobe starts the read, so the index must be in place before it and the data is valid
    // only after the wait. The old control value is put back even when the wait fails.
    kit_write_register(control_register, control | control_read_strobe);
    const bool answered = wait_until_idle();
    kit_write_register(control_register, control);
    const uint8_t value = answered ? kit_read_register(data_register) : 0;
    if (index != lines_index) kit_write_register(index_register, lines_index);
    return value;
}

void set_up() {
    change_register(dac_control_register, dac_feature_connector);
    change_register(control_register, ~control_kept_at_set_up, control_set_at_set_up);
    change_register(strobe_timing_register, 0xFFFF, strobe_timing);
    kept_control = kit_read_register(control_register) & ~control_strobes;
    kit_write_register(control_register, kept_control);
    write_index(pin_function_index, pins_as_i2c);
    if (wait_until_idle()) kit_write_register(index_register, lines_index);
}

}  // namespace

bool tv_window_probe() {
    tv_window_close();
    set_up();
    // A window that stays busy reads as 0, which differs from 1Ah, and so counts as absent.
    if (read_index(id_index) == window_id) return true;
    kit_write_register(control_register, 0);
    return false;
}

void tv_window_open() {
    set_up();
    for (const auto [index, value] : i2c_settings) write_index(index, value);
}

void tv_window_close() { change_register(control_register, control_enable); }

uint8_t tv_window_read_lines() {
    if (window_failed) return 0;
    // The strobe remains set after this read; tv_window_write_lines clears it by writing
    // kept_control alone.
    kit_write_register(control_register, kept_control | control_read_strobe);
    return wait_until_idle() ? kit_read_register(data_register) : 0;
}

void tv_window_write_lines(uint8_t value) {
    if (window_failed) return;
    kit_write_register(control_register, kept_control);
    kit_write_register(data_register, value);
    // Waiting after the write rather than before it leaves the window idle for the next line
    // access, which starts without a check.
    wait_until_idle();
}

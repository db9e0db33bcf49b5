/*
 * Reaches the ASIC's registers through an index and a data port, both found from the ADDRESS
 * parameter at each access. Words, blocks of value RAM, fan divisors, status polling and the
 * saving and restoring of registers all build on that. The index selected in the chip is shared
 * state, so no other access may come between the steps of a word or block transfer.
 */
#include "modules/management/asicmon/brumal.h"

#include <algorithm>

#include "common/system_ports.h"
#include "modules/management/asicmon/messages.h"
#include "modules/management/asicmon/parameters.h"

namespace {

constexpr uint8_t auto_increment = value_ram_window - value_ram;
constexpr uint8_t divisor_code_bits = 0x03;
constexpr int status_polls = 5;
constexpr uint8_t polling_post_code = 0xEE;
constexpr uint8_t empty_bus = 0xFF;

uint8_t asic_saved_regs[asic_register_count];
bool registers_saved;

uint16_t index_port() { return param::address.value + index_port_offset; }
uint16_t data_port() { return param::address.value + data_port_offset; }

}  // namespace

uint8_t asic_reg_read(uint8_t index) { return isa_read_register(param::address.value, index); }

void asic_reg_write(uint8_t index, uint8_t value) { isa_write_register(param::address.value, index, value); }

void asic_set_bits(uint8_t index, uint8_t bits) { asic_reg_write(index, asic_reg_read(index) | bits); }

void asic_clear_bits(uint8_t index, uint8_t bits) { asic_reg_write(index, asic_reg_read(index) & ~bits); }

uint16_t asic_read_word(uint8_t index) {
    const uint8_t low = asic_reg_read(index);
    // Relies on the ASIC having moved on to the next register after the first data access.
    return inb(data_port()) << 8 | low;
}

void asic_write_word(uint8_t index, uint16_t value) {
    asic_reg_write(index, value);
    outb(data_port(), value >> 8);
}

// The value RAM shows up a second time at value_ram_window, where each data access moves on to the
// next cell.
void asic_auto_increment_from(uint8_t first) { outb(index_port(), first + auto_increment); }

uint8_t asic_read_next() { return inb(data_port()); }

void asic_write_next(uint8_t value) { outb(data_port(), value); }

void asic_read_block(uint8_t first, std::span<uint8_t> values) {
    asic_auto_increment_from(first);
    for (uint8_t& value : values) value = asic_read_next();
}

void asic_write_block(uint8_t first, std::span<const uint8_t> values) {
    asic_auto_increment_from(first);
    for (const uint8_t value : values) asic_write_next(value);
}

void asic_post_write(uint8_t value) { outb(param::address.value, value); }

uint8_t asic_fan_count(int fan) { return asic_reg_read(reading_register(first_fan_input + fan)); }

uint8_t asic_divisor_code(int fan) {
    return asic_reg_read(divisor_register) >> divisor_shift(fan) & divisor_code_bits;
}

void asic_set_divisor_code(int fan, uint8_t code) {
    // The code is not masked, so it must be 0 to 3. With 0x50 in the register, a shift of 4 and
    // code 2, the result is 0x60.
    const uint8_t other_bits = asic_reg_read(divisor_register) & ~(divisor_code_bits << divisor_shift(fan));
    asic_reg_write(divisor_register, other_bits | code << divisor_shift(fan));
}

void asic_wait_for_readings() { kolmu_delay(param::poll_delay.value); }

StatusWait asic_wait_status(bool for_set, uint16_t mask) {
    asic_reg_write(config_register, config_start);
    // A clear bit means nothing before its input has been measured.
    if (!for_set) asic_wait_for_readings();
    StatusWait wait;
    for (int poll = 0; poll < status_polls; ++poll) {
        outb(post_code_port, polling_post_code);
        wait.status = asic_read_status();
        // Bits are not gathered over the polls: all must be right in one reading. With mask 5 and
        // status 4, waiting for set leaves 1 and waiting for clear leaves 4.
        wait.stubborn_bits = (for_set ? ~wait.status : wait.status) & mask;
        asic_debug(2, "polling %s current: %x, mask: %x, stubborn bits: %x\n", for_set ? "SET" : "CLEAR",
                   wait.status, mask, wait.stubborn_bits);
        if (wait.stubborn_bits == 0) break;
        asic_wait_for_readings();
    }
    asic_clear_bits(config_register, config_start);
    return wait;
}

void asic_save_registers() {
    for (uint8_t index = 0; index < asic_register_count; ++index)
        asic_saved_regs[index] = asic_reg_read(index);
    registers_saved = true;
}

bool asic_saved_registers_answered() {
    // One register that differs from 0xFF is enough to count as an answer.
    return std::ranges::any_of(asic_saved_regs, [](uint8_t value) { return value != empty_bus; });
}

void asic_forget_registers() { registers_saved = false; }

void asic_restore_registers() {
    // The flag stays set after a restore, so the same values can be written back again.
    if (!registers_saved) return;
    for (uint8_t index = 0; index < asic_register_count; ++index)
        asic_reg_write(index, asic_saved_regs[index]);
}

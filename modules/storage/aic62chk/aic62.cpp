/*
 * Gives access to the controller's registers and stack, and keeps one static copy of each for a
 * later restore. A stack byte is reached in two steps: its location goes to DMACNTRL1, then the
 * byte passes through the stack port. DMACNTRL1 thus serves both the power control and the stack,
 * and it is not among the saved ports.
 */
#include "modules/storage/aic62chk/aic62.h"

#include <iterator>

#include "runtime/ports.h"

namespace {

constexpr int settle_passes = 0x7FF;

constexpr uint16_t saved_ports[] = {aic62_scsiseq, aic62_sxfrctl0, aic62_sxfrctl1,
                                    aic62_stcnt0,  aic62_stcnt1,   aic62_stcnt2,
                                    aic62_simode0, aic62_simode1,  aic62_dmacntrl0};

uint8_t aic62_saved[std::size(saved_ports)];
bool registers_saved;
uint8_t saved_stack[aic62_stack_size];
bool stack_saved;

void settle() {
    // The empty volatile asm keeps the compiler from removing a loop that has no other effect.
    for (int pass = settle_passes; pass > 0; --pass) asm volatile("");
}

}  // namespace

void aic62_power_up() {
    const uint8_t control = inb(aic62_dmacntrl1);
    settle();
    outb(aic62_dmacntrl1, control & ~dmacntrl1_power_down);
}

void aic62_write(uint16_t port, uint8_t value) {
    outb(port, value);
    settle();
}

uint8_t aic62_read_stack(uint8_t location) {
    aic62_write(aic62_dmacntrl1, location);
    return inb(aic62_stack);
}

void aic62_write_stack(uint8_t location, uint8_t value) {
    outb(aic62_dmacntrl1, location);
    aic62_write(aic62_stack, value);
}

void aic62_save_registers() {
    // A second save before the restore replaces the first copy.
    for (size_t i = 0; i < std::size(saved_ports); ++i) aic62_saved[i] = inb(saved_ports[i]);
    registers_saved = true;
}

void aic62_restore_registers() {
    if (!registers_saved) return;
    for (size_t i = 0; i < std::size(saved_ports); ++i) outb(saved_ports[i], aic62_saved[i]);
    registers_saved = false;
}

void aic62_save_stack() {
    for (uint8_t i = 0; i < aic62_stack_size; ++i) saved_stack[i] = aic62_read_stack(i);
    stack_saved = true;
}

void aic62_restore_stack() {
    if (!stack_saved) return;
    for (uint8_t i = 0; i < aic62_stack_size; ++i) aic62_write_stack(i, saved_stack[i]);
    // Sets the location back to 0 and keeps the power-down bit clear.
    outb(aic62_dmacntrl1, 0);
    stack_saved = false;
}

#include "runtime/tick_gate.h"

#include <stdint.h>

#include "runtime/ports.h"

namespace {

constexpr uint16_t master_pic_mask_port = 0x21;
constexpr uint8_t irq0_bit = 0x01;
constexpr uint32_t interrupt_flag = 0x200;

bool interrupts_enabled() {
    uint32_t flags;
    asm volatile("pushfl\n popl %0" : "=r"(flags));
    return flags & interrupt_flag;
}

}  // namespace

void TickAccess::open() {
    close();
    enabled_interrupts = !interrupts_enabled();
    disable_interrupts();
    const uint8_t mask = inb(master_pic_mask_port);
    unmasked_irq0 = mask & irq0_bit;
    if (unmasked_irq0) outb(master_pic_mask_port, mask & ~irq0_bit);
    enable_interrupts();
}

void TickAccess::release() {
    if (!unmasked_irq0) return;
    const bool enabled = interrupts_enabled();
    disable_interrupts();
    outb(master_pic_mask_port, inb(master_pic_mask_port) | irq0_bit);
    unmasked_irq0 = false;
    if (enabled) enable_interrupts();
}

void TickAccess::close() {
    release();
    if (enabled_interrupts) disable_interrupts();
    enabled_interrupts = false;
}

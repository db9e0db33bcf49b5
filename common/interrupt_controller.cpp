#include "common/interrupt_controller.h"

#include "runtime/ports.h"

namespace {

constexpr uint8_t pic_end_of_interrupt = 0x20;

}  // namespace

bool set_irq_masked(uint8_t irq, bool masked) {
    const uint16_t port = irq < 8 ? pic_master_mask : pic_slave_mask;
    const uint8_t bit = 1 << irq % 8;
    const InterruptsOff interrupts_off;
    const uint8_t mask = inb(port);
    outb(port, masked ? mask | bit : mask & ~bit);
    return mask & bit;
}

void acknowledge_irq(uint8_t irq) {
    if (irq >= 8) outb(pic_slave_command, pic_end_of_interrupt);
    outb(pic_master_command, pic_end_of_interrupt);
}

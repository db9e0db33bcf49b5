// The two 8259 interrupt controllers, as the BIOS has programmed them.
#pragma once

#include <stdint.h>

constexpr uint16_t pic_master_command = 0x20;
constexpr uint16_t pic_master_mask = 0x21;
constexpr uint16_t pic_slave_command = 0xA0;
constexpr uint16_t pic_slave_mask = 0xA1;

constexpr uint8_t timer_irq = 0;
constexpr uint8_t cascade_irq = 2;

constexpr uint8_t irq_vector(uint8_t irq) { return irq < 8 ? 0x08 + irq : 0x70 + irq - 8; }

// Returns whether the line was masked before.
bool set_irq_masked(uint8_t irq, bool masked);

// Tells the controllers that the line's handler is done.
void acknowledge_irq(uint8_t irq);

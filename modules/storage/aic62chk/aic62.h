// The AIC-6260 SCSI controller at port 340h.
#pragma once

#include <stdint.h>

constexpr uint16_t aic62_base = 0x340;
constexpr uint16_t aic62_scsiseq = 0x340;
constexpr uint16_t aic62_sxfrctl0 = 0x341;
constexpr uint16_t aic62_sxfrctl1 = 0x342;
constexpr uint16_t aic62_stcnt0 = 0x348;
constexpr uint16_t aic62_stcnt1 = 0x349;
constexpr uint16_t aic62_stcnt2 = 0x34A;
constexpr uint16_t aic62_sstat0 = 0x34B;  // CLRSINT0 when written
constexpr uint16_t aic62_sstat1 = 0x34C;
constexpr uint16_t aic62_simode0 = 0x350;
constexpr uint16_t aic62_simode1 = 0x351;
constexpr uint16_t aic62_dmacntrl0 = 0x352;
constexpr uint16_t aic62_dmacntrl1 = 0x353;
constexpr uint16_t aic62_dmastat = 0x354;
constexpr uint16_t aic62_stack = 0x35D;

constexpr uint8_t sxfrctl0_channel_enable = 0x20;
constexpr uint8_t sxfrctl0_clear_counters = 0x10;
constexpr uint8_t clrsint0_set_sdone = 0x80;
constexpr uint8_t sstat0_sdone = 0x04;  // writing it clears it
constexpr uint8_t simode0_selection_in = 0x20;
constexpr uint8_t dmacntrl0_software_interrupt = 0x01;
constexpr uint8_t dmacntrl1_power_down = 0x80;
constexpr uint8_t dmastat_interrupt = 0x20;
constexpr uint8_t dmastat_fifo_empty = 0x08;

constexpr uint8_t aic62_stack_size = 16;

void aic62_power_up();

// Writes, and gives the chip time to settle.
void aic62_write(uint16_t port, uint8_t value);

uint8_t aic62_read_stack(uint8_t location);
void aic62_write_stack(uint8_t location, uint8_t value);

// Each restore puts back what its save has kept, once, and does nothing without one.
void aic62_save_registers();
void aic62_restore_registers();
void aic62_save_stack();
void aic62_restore_stack();

// The I/O registers of an AIC-78xx host adapter.
#pragma once

#include "runtime/ports.h"

constexpr uint8_t aic78_scratch_ram = 0x20;
constexpr uint8_t aic78_sequencer_control = 0x60;
constexpr uint8_t aic78_sequencer_data = 0x61;
constexpr uint8_t aic78_sequencer_address_low = 0x62;
constexpr uint8_t aic78_sequencer_address_high = 0x63;
constexpr uint8_t aic78_accumulators = 0x64;
constexpr uint8_t aic78_host_control = 0x87;
constexpr uint8_t aic78_scb_pointer = 0x90;
constexpr uint8_t aic78_fifo_control = 0x93;
constexpr uint8_t aic78_fifo_data = 0x99;
constexpr uint8_t aic78_scb_page = 0xA0;

constexpr uint8_t aic78_host_chip_reset = 0x01;
constexpr uint8_t aic78_host_run = 0x02;
constexpr uint8_t aic78_host_pause = 0x04;
constexpr uint8_t aic78_sequencer_rewind = 0x32;
constexpr uint8_t aic78_sequencer_load = 0x33;
constexpr uint8_t aic78_fifo_reset = 0x03;

constexpr int aic78_scratch_size = 64;
constexpr int aic78_accumulator_count = 4;
constexpr int aic78_sequencer_size = 1024;
constexpr int aic78_fifo_size = 256;
constexpr int aic78_scb_page_size = 32;
constexpr int aic78_scb_size = 16 * aic78_scb_page_size;

// While this lives the sequencer stands still and interrupts are off. Afterwards the control registers are
// as they were. Nothing may call the library meanwhile.
class PausedAdapter {
public:
    explicit PausedAdapter(uint16_t io_base);
    ~PausedAdapter();

    // False when the sequencer did not say that it had stopped. No other register has then been touched, and
    // none may be: a running sequencer uses them too.
    bool paused() const { return paused_; }

    uint16_t port(uint8_t offset) const { return io_base_ + offset; }
    uint8_t read(uint8_t offset) const { return inb(port(offset)); }
    void write(uint8_t offset, uint8_t value) const { outb(port(offset), value); }

    // The data port of the sequencer's RAM starts over at its first byte.
    void rewind_sequencer() const;

    // Selects the page that holds this byte of the SCB array and gives the byte's register.
    uint8_t select_scb_byte(int index) const;

private:
    // In the order of restoring: writing the sequencer control may reset the address.
    static constexpr uint8_t control_registers[] = {aic78_sequencer_control, aic78_sequencer_address_low,
                                                    aic78_sequencer_address_high, aic78_scb_pointer,
                                                    aic78_fifo_control};

    InterruptsOff interrupts_off_;
    uint16_t io_base_;
    uint8_t host_control_;
    bool paused_;
    uint8_t saved_[sizeof control_registers];
};

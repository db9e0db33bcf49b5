/*
 * Works the board's ports for the module: a delay timed by the refresh timer, the interrupt
 * controller's mask, the clock's periodic interrupt and a pulse that interrupts the other
 * processor. The three clock functions share a note of the clock's first state, which rtc_on takes
 * and rtc_put_back uses up.
 */
#include "modules/processor-memory/mpcheck/board.h"

#include "runtime/poll.h"

namespace {

constexpr uint8_t rtc_control_register = 0x0B;
constexpr uint8_t rtc_flags_register = 0x0C;
constexpr uint8_t rtc_periodic_interrupt = 0x40;

constexpr uint16_t wake_vector_port = 0xFC68;
constexpr uint16_t wake_control_port = 0xFC6A;
constexpr uint8_t wake_interrupt = 0x40;
constexpr uint8_t wake_masked = 0x80;
constexpr uint32_t wake_settling_delay = 10;

// Whether the periodic interrupt was on before rtc_on first changed it, while that change stands.
bool periodic_changed;
uint8_t periodic_found;

// The clock raises no further interrupt until its flags register has been read, so each change of
// the control register is followed by that read.
void write_rtc_control(uint8_t value) {
    cmos_write(rtc_control_register, value);
    cmos_read(rtc_flags_register);  // drops the clock's interrupt line
}

}  // namespace

void pit_delay(uint32_t count) {
    constexpr uint32_t reads_per_change = 100;  // some 100 us: the count changes every 0.84 us
    for (; count > 0; --count) {
        const uint8_t first = inb(pit_channel1_port);
        // If the timer stands still for 100 reads, the whole delay is given up, rather than
        // running out the tries again for each count left.
        if (!poll_until(Tries(reads_per_change), [=] { return inb(pit_channel1_port) != first; })) return;
    }
}

void mask_irqs() {
    outb(pic_master_mask, 0xFF);
    disable_interrupts();
}

// No earlier mask is kept, so this opens all eight lines of the master controller.
void unmask_irqs() {
    outb(pic_master_mask, 0x00);
    enable_interrupts();
}

void rtc_on() {
    const uint8_t control = cmos_read(rtc_control_register);
    // Only the first call may take the note. A second one would find the bit that the first had
    // set, and rtc_put_back would then leave the clock on.
    if (!periodic_changed) periodic_found = control & rtc_periodic_interrupt;
    periodic_changed = true;
    write_rtc_control(control | rtc_periodic_interrupt);
}

// Leaves the note alone, so a later rtc_put_back can still restore the first state.
void rtc_off() { write_rtc_control(cmos_read(rtc_control_register) & ~rtc_periodic_interrupt); }

void rtc_put_back() {
    if (!periodic_changed) return;
    periodic_changed = false;
    write_rtc_control((cmos_read(rtc_control_register) & ~rtc_periodic_interrupt) | periodic_found);
}

void pulse_board_interrupt(uint8_t vector) {
    // The vector is set before the mask is lifted and the interrupt bit pulsed, so that it is in
    // place when the interrupt goes out. Each step gets time to settle.
    outb(wake_vector_port, vector);
    pit_delay(wake_settling_delay);
    clear_port_bits(wake_control_port, wake_masked);
    pit_delay(wake_settling_delay);
    set_port_bits(wake_control_port, wake_interrupt);
    pit_delay(wake_settling_delay);
    clear_port_bits(wake_control_port, wake_interrupt);
    pit_delay(wake_settling_delay);
}

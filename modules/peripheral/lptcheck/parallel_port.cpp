#include "modules/peripheral/lptcheck/parallel_port.h"

#include "common/system_ports.h"
#include "runtime/poll.h"

uint16_t lpt;
uint16_t port;

void sio_io_delay(uint16_t count) {
    constexpr uint8_t channel2_one_shot = 0xB0;
    const bool gate_was_open = inb(system_control_port) & control_timer2_gate;
    clear_port_bits(system_control_port, control_timer2_gate);
    outb(pit_control_port, channel2_one_shot);
    outb(pit_channel2_port, count);
    outb(pit_channel2_port, count >> 8);
    set_port_bits(system_control_port, control_timer2_gate);
    // A port read lasts about one count, so the limit only matters when the timer is dead.
    poll_until(Tries(100 + 16 * count), [] { return inb(system_control_port) & control_timer2_output; });
    if (!gate_was_open) clear_port_bits(system_control_port, control_timer2_gate);
}

void write_and_settle(uint16_t address, uint8_t value) {
    outb(address, value);
    sio_io_delay(2);
}

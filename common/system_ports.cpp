#include "common/system_ports.h"

#include "runtime/poll.h"
#include "runtime/ports.h"

uint8_t cmos_read(uint8_t index) {
    const InterruptsOff interrupts_off;
    outb(cmos_index_port, index);
    return inb(cmos_data_port);
}

void cmos_write(uint8_t index, uint8_t value) {
    const InterruptsOff interrupts_off;
    outb(cmos_index_port, index);
    outb(cmos_data_port, value);
}

void nmi_off() { set_port_bits(cmos_index_port, cmos_index_nmi_masked); }

void nmi_on() { clear_port_bits(cmos_index_port, cmos_index_nmi_masked); }

bool nmi_is_off() { return inb(cmos_index_port) & cmos_index_nmi_masked; }

void wait_refresh_toggles(uint32_t count) {
    constexpr uint32_t reads_per_toggle = 10000;
    for (uint8_t level = 0; count > 0; --count, level ^= control_refresh_toggle) {
        const auto at_level = [&] { return (inb(system_control_port) & control_refresh_toggle) == level; };
        if (!poll_until(Tries(reads_per_toggle), at_level)) return;
    }
}

#include "common/system_ports.h"

#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr uint8_t nobody_answers = 0xFF;

// The BIOS leaves the NMI on and the clock's read-only status register selected.
uint8_t last_cmos_index = 0x0D;

void write_cmos_index(uint8_t index) {
    last_cmos_index = index;
    outb(cmos_index_port, index);
}

}  // namespace

uint8_t read_cmos_index() {
    const uint8_t index = inb(cmos_index_port);
    return index == nobody_answers ? last_cmos_index : index;
}

uint8_t cmos_read(uint8_t index) {
    const InterruptsOff interrupts_off;
    write_cmos_index(index);
    return inb(cmos_data_port);
}

void cmos_write(uint8_t index, uint8_t value) {
    const InterruptsOff interrupts_off;
    write_cmos_index(index);
    outb(cmos_data_port, value);
}

void nmi_off() { write_cmos_index(read_cmos_index() | cmos_index_nmi_masked); }

void nmi_on() { write_cmos_index(read_cmos_index() & ~cmos_index_nmi_masked); }

bool nmi_is_off() { return read_cmos_index() & cmos_index_nmi_masked; }

void wait_refresh_toggles(uint32_t count) {
    constexpr uint32_t reads_per_toggle = 10000;
    for (uint8_t level = 0; count > 0; --count, level ^= control_refresh_toggle) {
        const auto at_level = [&] { return (inb(system_control_port) & control_refresh_toggle) == level; };
        if (!poll_until(Tries(reads_per_toggle), at_level)) return;
    }
}

/*
 * Switches the NMI through its mask bit in the CMOS index, leaving the other bits as read, and
 * times short waits by the refresh toggle.
 */
#include "common/system_ports.h"

#include "runtime/poll.h"
#include "runtime/ports.h"

void nmi_off() { write_cmos_index(read_cmos_index() | cmos_index_nmi_masked); }

void nmi_on() { write_cmos_index(read_cmos_index() & ~cmos_index_nmi_masked); }

bool nmi_is_off() { return read_cmos_index() & cmos_index_nmi_masked; }

void wait_refresh_toggles(uint32_t count) {
    constexpr uint32_t reads_per_toggle = 10000;  // 10 ms at a microsecond a read; a toggle comes every 15 us
    // The first pass may find the toggle already at 0 and end at once, so a wait can fall short by
    // up to one toggle.
    for (uint8_t level = 0; count > 0; --count, level ^= control_refresh_toggle) {
        const auto at_level = [&] { return (inb(system_control_port) & control_refresh_toggle) == level; };
        if (!poll_until(Tries(reads_per_toggle), at_level)) return;
    }
}

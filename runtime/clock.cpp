/*
 * Reads and sets the DOS clock, and derives from the BIOS's ticks the running milliseconds on
 * which the waits rest. clock_ms adds the ticks since its last call to a total, so its calls must
 * come less than a day apart for the total to hold.
 */
#include "runtime/clock.h"

#include "runtime/dos.h"
#include "runtime/ports.h"

namespace {

constexpr FarPtr bios_tick_count(0x40, 0x6C);
constexpr uint32_t ticks_per_day = 0x1800B0;

bool clock_started;
uint32_t last_ticks;
uint32_t elapsed_ticks;

}  // namespace

Date get_date() {
    Registers registers(dos_get_date);
    call_dos(registers);
    return {registers.cx, registers.dh, registers.dl, registers.al};
}

TimeOfDay get_time() {
    Registers registers(dos_get_time);
    call_dos(registers);
    return {registers.ch, registers.cl, registers.dh, registers.dl};
}

bool set_date(Date date) {
    Registers registers(dos_set_date);
    registers.cx = date.year;
    registers.dh = date.month;
    registers.dl = date.day;
    call_dos(registers);
    // DOS reports a refusal in AL here and not in the carry flag, so the result of call_dos does
    // not tell.
    return registers.al == 0;
}

bool set_time(TimeOfDay time) {
    Registers registers(dos_set_time);
    registers.ch = time.hour;
    registers.cl = time.minute;
    registers.dh = time.second;
    registers.dl = time.hundredths;
    call_dos(registers);
    return registers.al == 0;
}

uint32_t bios_ticks() { return far_read_dword(bios_tick_count); }

int32_t clock_ms() {
    const uint32_t ticks = bios_ticks();
    // The BIOS count falls back to 0 at midnight: from 1800AFh to 0 makes 0 + 1800B0h - 1800AFh,
    // which is one tick.
    if (clock_started)
        elapsed_ticks += ticks >= last_ticks ? ticks - last_ticks : ticks + ticks_per_day - last_ticks;
    clock_started = true;
    last_ticks = ticks;
    return elapsed_ticks * 55 - elapsed_ticks * 3 / 40;  // a tick is 54.925 ms
}

void wait_ms(uint32_t milliseconds) {
    for (const Deadline deadline(milliseconds); !deadline.passed();) pause_for_interrupt();
}

uint32_t left_before(int32_t end, const StoppedTickLimit& stopped_limit) {
    // Signed, so that an end already past becomes 0 and not a huge remainder.
    const int32_t by_clock = end - clock_ms();
    const uint32_t left = by_clock > 0 ? by_clock : 0;
    const uint32_t stopped_left = stopped_limit.left_ms();
    return left < stopped_left ? left : stopped_left;
}

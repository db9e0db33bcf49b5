// The real-time clock behind ports 70h and 71h: its registers, and its date and time read whole.
#pragma once

#include <stdint.h>

#include "runtime/date_time.h"

constexpr uint16_t cmos_index_port = 0x70;
constexpr uint16_t cmos_data_port = 0x71;
constexpr uint8_t cmos_index_nmi_masked = 0x80;

constexpr uint8_t rtc_seconds = 0x00;
constexpr uint8_t rtc_minutes = 0x02;
constexpr uint8_t rtc_hours = 0x04;
constexpr uint8_t rtc_hours_alarm = 0x05;  // the time and alarm bytes alternate up to here
constexpr uint8_t rtc_weekday = 0x06;
constexpr uint8_t rtc_day = 0x07;
constexpr uint8_t rtc_month = 0x08;
constexpr uint8_t rtc_year = 0x09;
constexpr uint8_t rtc_status_a = 0x0A;
constexpr uint8_t rtc_status_b = 0x0B;
constexpr uint8_t rtc_status_c = 0x0C;
constexpr uint8_t rtc_status_d = 0x0D;
constexpr uint8_t rtc_century = 0x32;  // where the BIOS keeps it

constexpr uint8_t rtc_a_update_in_progress = 0x80;
constexpr uint8_t rtc_b_hold_clock = 0x80;
constexpr uint8_t rtc_b_periodic_interrupt = 0x40;
constexpr uint8_t rtc_b_modes = 0x0F;  // square wave, binary, 24 hours, summer time
constexpr uint8_t rtc_b_binary = 0x04;
constexpr uint8_t rtc_b_24_hours = 0x02;
constexpr uint8_t rtc_hours_pm = 0x80;  // in the 12-hour mode

// Many boards cannot read port 70h back. There this is what we wrote last, so that the FFh they give is not
// taken for a masked NMI and left behind.
uint8_t read_cmos_index();
void write_cmos_index(uint8_t index);

// A register of the clock or a byte of the CMOS memory behind it. The NMI stays masked if it was, and is
// masked too where `index` has bit 7 set. Interrupts are off between the index and the data.
uint8_t cmos_read(uint8_t index);
void cmos_write(uint8_t index, uint8_t value);

// Whether the clock is about to change its time registers, or is changing them.
bool rtc_update_in_progress();

// The time registers as they stand, in the clock's own format: binary or BCD, 12 or 24 hours, as register B
// says.
struct ClockRegisters {
    uint8_t second, minute, hour, weekday, day, month, year, century, status_b;
};

// The time registers read whole: after the clock's update, and twice alike, so that no update falls inside
// the read. While the clock is held (SET) they are read as they stand. False where the clock would not
// settle within the bounds; `registers` then holds the last read.
bool read_clock_registers(ClockRegisters& registers);

// The date and time that those registers hold, in the 24-hour day. The weekday counts from Sunday as 0.
void decode_clock(const ClockRegisters& registers, Date& date, TimeOfDay& time);

// The clock's date and time, read whole; false as for read_clock_registers.
bool read_clock(Date& date, TimeOfDay& time);

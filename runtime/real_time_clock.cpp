#include "runtime/real_time_clock.h"

#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr uint8_t nobody_answers = 0xFF;

// The BIOS leaves the NMI on and the clock's read-only status register selected.
uint8_t last_cmos_index = 0x0D;

// The update keeps the flag up for about 2 ms; a port read takes about a microsecond. The bound is a count of
// reads, not a time, since the timer tick may be the thing that has stopped: at one or two port accesses a
// poll, 20 to 40 ms.
constexpr uint32_t update_polls = 20000;

// Two reads a round apart agree unless an update fell between them; one more round gets past any one update.
constexpr int read_rounds = 4;

uint8_t from_bcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

void read_time_registers(ClockRegisters& registers) {
    registers.status_b = cmos_read(rtc_status_b);
    registers.second = cmos_read(rtc_seconds);
    registers.minute = cmos_read(rtc_minutes);
    registers.hour = cmos_read(rtc_hours);
    registers.weekday = cmos_read(rtc_weekday);
    registers.day = cmos_read(rtc_day);
    registers.month = cmos_read(rtc_month);
    registers.year = cmos_read(rtc_year);
    registers.century = cmos_read(rtc_century);
}

bool same_registers(const ClockRegisters& a, const ClockRegisters& b) {
    return a.status_b == b.status_b && a.second == b.second && a.minute == b.minute && a.hour == b.hour &&
           a.weekday == b.weekday && a.day == b.day && a.month == b.month && a.year == b.year &&
           a.century == b.century;
}

// Sunday is 0.
uint8_t weekday_of(uint16_t year, uint8_t month, uint8_t day) {
    constexpr uint8_t month_offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    if (month < 3) --year;
    return (year + year / 4 - year / 100 + year / 400 + month_offsets[month - 1] + day) % 7;
}

}  // namespace

uint8_t read_cmos_index() {
    const uint8_t index = inb(cmos_index_port);
    return index == nobody_answers ? last_cmos_index : index;
}

void write_cmos_index(uint8_t index) {
    last_cmos_index = index;
    outb(cmos_index_port, index);
}

uint8_t cmos_read(uint8_t index) {
    const InterruptsOff interrupts_off;
    write_cmos_index(index | (read_cmos_index() & cmos_index_nmi_masked));
    return inb(cmos_data_port);
}

void cmos_write(uint8_t index, uint8_t value) {
    const InterruptsOff interrupts_off;
    write_cmos_index(index | (read_cmos_index() & cmos_index_nmi_masked));
    outb(cmos_data_port, value);
}

bool rtc_update_in_progress() { return cmos_read(rtc_status_a) & rtc_a_update_in_progress; }

bool read_clock_registers(ClockRegisters& registers) {
    if (cmos_read(rtc_status_b) & rtc_b_hold_clock) {
        read_time_registers(registers);
        return true;
    }
    ClockRegisters last{};
    for (int round = 0; round < read_rounds; ++round) {
        const bool settled = poll_until(Tries(update_polls), [] { return !rtc_update_in_progress(); });
        read_time_registers(registers);
        if (settled && round > 0 && same_registers(registers, last)) return true;
        last = registers;
    }
    return false;
}

void decode_clock(const ClockRegisters& registers, Date& date, TimeOfDay& time) {
    const bool binary = registers.status_b & rtc_b_binary;
    const auto value = [=](uint8_t field) { return binary ? field : from_bcd(field); };
    uint8_t hour = value(registers.hour & ~rtc_hours_pm);
    if (!(registers.status_b & rtc_b_24_hours)) {
        // 12 AM is the hour after midnight, 12 PM the one after noon.
        hour %= 12;
        if (registers.hour & rtc_hours_pm) hour += 12;
    }
    time = {hour, value(registers.minute), value(registers.second), 0};

    const uint8_t year = value(registers.year);
    uint8_t century = value(registers.century);
    // A board whose BIOS keeps no century there: the window that DOS's years allow.
    if (century != 19 && century != 20) century = year < 80 ? 20 : 19;
    date.year = century * 100 + year;
    date.month = value(registers.month);
    date.day = value(registers.day);
    date.weekday = weekday_of(date.year, date.month, date.day);
}

bool read_clock(Date& date, TimeOfDay& time) {
    ClockRegisters registers;
    const bool settled = read_clock_registers(registers);
    decode_clock(registers, date, time);
    return settled;
}

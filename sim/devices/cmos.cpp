/*
 * Keeps the clock and the settings as plain register bytes and moves the time on lazily. No event
 * ticks: catch_up() makes the updates that are due whenever the time is read or set or the data
 * port is used, so code that changes the clock's registers must call it first. Format translates
 * between numbers and the register encoding that register B selects. Other devices can take over
 * single registers through the read and write hooks, which run after the clock has caught up.
 */
#include "sim/devices/cmos.h"

#include <chrono>
#include <numeric>
#include <utility>

namespace sim {
namespace {

constexpr uint8_t seconds = 0x00, minutes = 0x02, hours = 0x04, weekday = 0x06, day = 0x07, month = 0x08,
                  year = 0x09, century = 0x32;
constexpr uint8_t status_a = 0x0A, status_b = 0x0B, status_c = 0x0C, status_d = 0x0D;
constexpr uint8_t shutdown_code = 0x0F, first_setting = 0x10, checksum = 0x2E;
constexpr uint8_t base_memory_kib = 0x15, extended_memory_kib = 0x17, found_extended_memory_kib = 0x30;

// The divider mask leaves out bit 10h of register A, with which BankedNvram selects its bank, so a
// bank switch does not stop the clock.
constexpr uint8_t a_update_in_progress = 0x80, a_divider = 0x60, a_divider_running = 0x20,
                  a_divider_reset = 0x60;
constexpr uint8_t b_set = 0x80, b_update_interrupt = 0x10, b_binary = 0x04, b_24_hours = 0x02;
constexpr uint8_t c_interrupt_requested = 0x80, c_update_ended = 0x10;
constexpr uint8_t hours_pm = 0x80;

// After the divider leaves its reset, the first update comes half a second later.
constexpr Time first_update_after_reset = 500 * millisecond;

bool leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int days_in_month(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Programs can store any month, so one outside the table counts as 31 days instead of indexing
    // past it.
    if (month < 1 || month > 12) return 31;
    return days[month - 1] + (month == 2 && leap_year(year));
}

// 1 for Sunday, as the clock counts.
int weekday_of(const ClockTime& time) {
    const std::chrono::sys_days date =
        std::chrono::year(time.year) / std::chrono::month(time.month) / std::chrono::day(time.day);
    return std::chrono::weekday(date).c_encoding() + 1;
}

// The registers' format: binary or BCD, 12 or 24 hours, as register B says.
struct Format {
    uint8_t status_b;

    bool binary() const { return status_b & b_binary; }
    int decode(uint8_t value) const { return binary() ? value : (value >> 4) * 10 + (value & 0x0F); }
    uint8_t encode(int value) const { return binary() ? value : (value / 10) << 4 | value % 10; }

    // In 12-hour BCD, 12h is midnight and gives 0, 92h is noon and gives 12, and 81h gives 13. The
    // PM bit has to go before decoding, or it would count as tens.
    int decode_hour(uint8_t value) const {
        const int hour = decode(value & ~hours_pm);
        if (status_b & b_24_hours) return hour;
        return hour % 12 + (value & hours_pm ? 12 : 0);
    }
    uint8_t encode_hour(int hour) const {
        if (status_b & b_24_hours) return encode(hour);
        return encode(hour % 12 == 0 ? 12 : hour % 12) | (hour >= 12 ? hours_pm : 0);
    }
};

}  // namespace

std::chrono::sys_seconds ClockTime::moment() const {
    using namespace std::chrono;
    // The chrono names are spelled out because this struct's members, and the register constants
    // above, hide the short ones.
    const sys_days date = std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day);
    return date + std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);
}

ClockTime ClockTime::at(std::chrono::sys_seconds moment) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps the time of day positive for moments before 1970 too.
    const sys_days date = floor<days>(moment);
    const year_month_day ymd(date);
    const hh_mm_ss time(moment - date);
    return {int(ymd.year()),           int(unsigned(ymd.month())),  int(unsigned(ymd.day())),
            int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count())};
}

Cmos::Cmos(Board& board) : clock_(board.clock) {
    bytes[status_a] = 0x26;
    // This comes before set_time(), which encodes by register B: 02h means BCD and 24 hours.
    bytes[status_b] = 0x02;
    read_hooks[status_d] = [] { return 0x80; };  // the battery is good
    set_time({});
    store_memory_size(board.memory.size());
    board.ports.map(
        0x70, 2, [this](uint16_t offset) { return offset == 0 ? read_index() : read_data(); },
        [this](uint16_t offset, uint8_t value) { write(offset, value); });
}

bool Cmos::is_time_register(uint8_t index) {
    return index == seconds || index == minutes || index == hours || (index >= weekday && index <= year) ||
           index == century;
}

// With the time registers zeroed, the result does not change merely because the clock runs on.
std::array<uint8_t, 128> Cmos::without_time() const {
    std::array<uint8_t, 128> settings = bytes;
    for (size_t index = 0; index < settings.size(); ++index)
        if (is_time_register(index)) settings[index] = 0;
    return settings;
}

bool Cmos::running() const {
    return (bytes[status_a] & a_divider) == a_divider_running && !(bytes[status_b] & b_set);
}

// Makes the updates that fell due since the last access. Nothing that decides them changes in between.
void Cmos::catch_up() {
    // The schedule moves on even while the clock is stopped, so the updates keep their place
    // within the second. Afterwards next_update_ lies in the future.
    for (; next_update_ <= clock_.now(); next_update_ += second) {
        if (!running()) continue;
        advance_second();
        flags_ |= c_update_ended;
        if (bytes[status_b] & b_update_interrupt) flags_ |= c_interrupt_requested;
    }
}

void Cmos::advance_second() {
    const Format format{bytes[status_b]};
    // Adds one to a register and tells whether it wrapped: BCD 59h becomes 60, which is past 59,
    // so 00h is stored and the carry goes on. A value already out of range wraps as well.
    const auto step = [&](uint8_t index, int first, int last) {
        int value = format.decode(bytes[index]) + 1;
        const bool carry = value > last;
        bytes[index] = format.encode(carry ? first : value);
        return carry;
    };
    if (!step(seconds, 0, 59) || !step(minutes, 0, 59)) return;
    // The hour cannot go through step(), which knows nothing of the PM bit. At 23 the sum is 24:
    // midnight is stored and the date moves on.
    const int hour = format.decode_hour(bytes[hours]) + 1;
    bytes[hours] = format.encode_hour(hour % 24);
    if (hour < 24) return;
    step(weekday, 1, 7);
    const int full_year = format.decode(bytes[century]) * 100 + format.decode(bytes[year]);
    // The length of the month comes from the month and year before either is stepped. On 28
    // February 2000 the last day is 29, so the day becomes 29 without a carry.
    if (!step(day, 1, days_in_month(full_year, format.decode(bytes[month]))) || !step(month, 1, 12)) return;
    if (step(year, 0, 99)) step(century, 0, 99);
}

bool Cmos::update_in_progress() const {
    // The flag rises this long before the registers change, and falls when catch_up() makes the
    // update and moves next_update_ on.
    return running() && clock_.now() + update_flag_lead + update_length >= next_update_;
}

void Cmos::set_time(const ClockTime& time) {
    // Updates already due must be made on the old time, or they would later advance the new one.
    catch_up();
    const Format format{bytes[status_b]};
    bytes[seconds] = format.encode(time.second);
    bytes[minutes] = format.encode(time.minute);
    bytes[hours] = format.encode_hour(time.hour);
    bytes[weekday] = format.encode(weekday_of(time));
    bytes[day] = format.encode(time.day);
    bytes[month] = format.encode(time.month);
    bytes[year] = format.encode(time.year % 100);
    bytes[century] = format.encode(time.year / 100);
}

ClockTime Cmos::time() {
    catch_up();
    const Format format{bytes[status_b]};
    return {format.decode(bytes[century]) * 100 + format.decode(bytes[year]),
            format.decode(bytes[month]),
            format.decode(bytes[day]),
            format.decode_hour(bytes[hours]),
            format.decode(bytes[minutes]),
            format.decode(bytes[seconds])};
}

void Cmos::schedule_update(Time moment) {
    // The first call settles what was due under the old schedule; the second makes the update at
    // once if the new moment has already come.
    catch_up();
    next_update_ = moment;
    catch_up();
}

uint8_t Cmos::read_data() {
    const uint8_t index = index_ & 0x7F;
    // The callback runs before the clock catches up, so the read takes account of time that it
    // lets pass.
    if (before_data_read) before_data_read(index);
    catch_up();
    if (index == status_a) return bytes[status_a] | (update_in_progress() ? a_update_in_progress : 0);
    if (index == status_c) {
        if (on_flags_read) on_flags_read();
        // Reading register C clears it, so a second read gives 0 until another update ends.
        return std::exchange(flags_, 0);
    }
    // The time registers are answered before the hooks are looked up, so a read hook on one of
    // them has no effect.
    if (is_time_register(index)) return bytes[index];
    const auto hook = read_hooks.find(index);
    return hook != read_hooks.end() ? hook->second() : bytes[index];
}

void Cmos::write(uint16_t offset, uint8_t value) {
    if (offset == 0) {
        index_ = value;
        // This runs at each index write that leaves NMI unmasked, not just at the change from
        // masked.
        if (!nmi_masked() && on_nmi_unmasked) on_nmi_unmasked();
        return;
    }
    const uint8_t index = index_ & 0x7F;
    // The time that has passed must count under the old registers A and B, before the write can
    // stop the clock or change its format.
    catch_up();
    if (index == status_a) {
        const bool was_reset = (bytes[status_a] & a_divider) == a_divider_reset;
        value &= ~a_update_in_progress;  // read only
        // Leaving the reset sets the phase of the seconds, so a program can start the clock in
        // step with a moment that it chose.
        if (was_reset && (value & a_divider) != a_divider_reset) {
            next_update_ = clock_.now() + first_update_after_reset;
        }
    }
    bytes[index] = value;
    // The hook runs after the store because it may undo it: BankedNvram puts back the CMOS byte
    // when the write was meant for its own bank.
    if (const auto hook = write_hooks.find(index); hook != write_hooks.end()) hook->second(value);
}

void Cmos::store_memory_size(uint32_t total_bytes) {
    const auto store = [this](uint8_t index, uint16_t value) {
        bytes[index] = value;
        bytes[index + 1] = value >> 8;
    };
    // The cap of 63 MiB is 64512 KiB, which still fits in 16 bits. For 16 MiB of memory the result
    // is 15360, or 3C00h, stored as 00h and then 3Ch.
    const uint16_t extended = std::min(total_bytes - mib, 63 * mib) / kib;
    store(base_memory_kib, Memory::base_memory_end / kib);
    store(extended_memory_kib, extended);
    store(found_extended_memory_kib, extended);
}

void Cmos::store_checksum() {
    // Covers registers 10h to 2Dh, with the high byte of the sum stored first. The memory sizes at
    // 15h to 18h are among them, so a change there needs a new checksum; those from 30h on are
    // not.
    const uint16_t sum = std::accumulate(&bytes[first_setting], &bytes[checksum], 0);
    bytes[checksum] = sum >> 8;
    bytes[checksum + 1] = sum;
}

void Cmos::record_state(MachineState& state) const {
    state["NMI mask"] = nmi_masked();
    // What programs must put back: the divider with the bank select, SET and the interrupt enables. The rate
    // and the modes are what a CMOS image may set.
    state["clock control"] = (bytes[status_a] & 0xF0) << 8 | (bytes[status_b] & 0xF0);
    // With 26h in register A and 02h in B, the clock control is 2000h and the modes are 0602h.
    state["clock modes"] = (bytes[status_a] & 0x0F) << 8 | (bytes[status_b] & 0x0F);
    state["shutdown code"] = bytes[shutdown_code];
}

}  // namespace sim

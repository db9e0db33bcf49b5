/*
 * Turns a DOS date and time into seconds since 1970 and back by walking the calendar month by
 * month from the first day. Both directions share the same month lengths and keep no state, so one
 * undoes the other.
 */
#include "runtime/calendar.h"

namespace {

constexpr uint32_t seconds_per_day = 24 * seconds_per_hour;
constexpr Date first_day = {.year = 1970, .month = 1, .day = 1, .weekday = 4};

uint8_t days_in_month(Date date) {
    constexpr uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap_year = date.year % 4 == 0;  // true of all the years that DOS can hold
    return days[date.month - 1] + (date.month == 2 && leap_year);
}

void advance_month(Date& date) {
    if (++date.month <= 12) return;
    date.month = 1;
    ++date.year;
}

}  // namespace

uint32_t calendar_seconds() {
    Date today;
    TimeOfDay time;
    // Without the repeat, a date read just before midnight and a time read just after it would
    // give a count one day too low.
    do {
        today = get_date();
        time = get_time();
    } while (get_date().day != today.day);  // midnight came between the two
    return seconds_of(today, time);
}

uint32_t seconds_of(Date today, TimeOfDay time) {
    uint32_t days = today.day - 1;
    for (Date date = first_day; date.year * 12 + date.month < today.year * 12 + today.month;
         advance_month(date)) {
        days += days_in_month(date);
    }
    return days * seconds_per_day + time.hour * seconds_per_hour + time.minute * 60 + time.second;
}

Date date_of(uint32_t seconds) {
    uint32_t days = seconds / seconds_per_day;
    Date date = first_day;
    date.weekday = (first_day.weekday + days) % 7;
    // Day 59 loses 31 for January and 28 for February, which leaves 0 and so gives 1 March 1970.
    for (; days >= days_in_month(date); advance_month(date)) days -= days_in_month(date);
    date.day += days;
    return date;
}

TimeOfDay time_of(uint32_t seconds) {
    return {uint8_t(seconds / seconds_per_hour % 24), uint8_t(seconds / 60 % 60), uint8_t(seconds % 60), 0};
}

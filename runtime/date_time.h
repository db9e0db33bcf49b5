// A calendar date and a time of day, as DOS and the real-time clock give them.
#pragma once

#include <stdint.h>

struct Date {
    uint16_t year;
    uint8_t month, day, weekday;
};

struct TimeOfDay {
    uint8_t hour, minute, second, hundredths;
};

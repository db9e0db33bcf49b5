// The DOS clock as one number: seconds since 1970 began. It knows no time zone and no summer time.
#pragma once

#include "runtime/clock.h"

constexpr uint32_t seconds_per_hour = 60 * 60;

uint32_t calendar_seconds();

// The same count for a date and time.
uint32_t seconds_of(Date date, TimeOfDay time);

Date date_of(uint32_t seconds);
TimeOfDay time_of(uint32_t seconds);

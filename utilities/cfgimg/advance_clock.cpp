// Moving the DOS clock forward.

#include "runtime/calendar.h"
#include "runtime/deferred_break.h"
#include "runtime/file.h"
#include "utilities/cfgimg/tests.h"
#include "utilities/images/messages.h"

namespace {

void print_moment(uint32_t seconds) {
    const Date date = date_of(seconds);
    const TimeOfDay time = time_of(seconds);
    File::standard_output().print("%02d/%02d/%02d %02d:%02d:%02d\n", date.month, date.day, date.year % 100,
                                  time.hour, time.minute, time.second);
}

}  // namespace

TestResult advance_clock() {
    uint16_t hours;
    if (!kolmu_param_int("HOURS", hours, Radix::decimal) || hours > 23)
        return report_test_error(Error::bad_hours);
    if (hours == 0) {
        kolmu_print(MSG_DETAIL, "HOURS = 0.  Clock will not be set.\n");
        return test_passed;
    }
    const uint32_t now = calendar_seconds();
    const uint32_t later = now + hours * seconds_per_hour;
    print_moment(now);
    print_moment(later);
    const DeferredBreak until_both_are_set;
    return passed_if(set_date(date_of(later)) && set_time(time_of(later)));
}

#include "utilities/images/generated_name.h"

#include <algorithm>

#include "common/kolmu.h"
#include "runtime/calendar.h"
#include "runtime/clock.h"
#include "runtime/file.h"
#include "runtime/poll.h"
#include "runtime/real_time_clock.h"
#include "runtime/text.h"
#include "utilities/images/batch_variables.h"

namespace {

constexpr char base_variable[] = "RANDNAME";

// The digit takes the last of a name's eight characters.
using Base = char[8];

bool is_name_character(char character) {
    return is_letter_or_digit(character) || find_character("!#$%&'()-@^_`{}~", character);
}

bool read_base(Base& base) {
    return master_getenv(base_variable, base) && base[0] != '\0' &&
           std::all_of(base, base + strlen(base), is_name_character);
}

// Longer than the second can take to pass, and past which a clock that stands still is taken as held.
constexpr uint16_t second_wait_ms = 3000;

// Lets the second pass, so that no other run can come by the same base. The real-time clock serves: it runs
// whether or not the timer tick comes. A clock that stands still ends the wait at its time, asked on every
// read (while the tick has stopped too, by the tick gate's count). The time spelt is never before `earliest`:
// a clock that is held still gives the next try a later second all the same. Returns the time spelt.
uint32_t spell_time(Base& base, uint32_t earliest) {
    Date date;
    TimeOfDay first;
    read_clock(date, first);
    uint32_t time = std::max(seconds_of(date, first), earliest);
    const uint32_t spelt = time;
    poll_until(Deadline(second_wait_ms), [&] {
        TimeOfDay now;
        read_clock(date, now);
        return now.second != first.second;
    });
    char* out = base;
    for (; time != 0; time /= 26) *out++ = 'A' + time % 26;
    *out = '\0';
    return spelt;
}

// A board whose clock has been set back comes to the same base again.
bool is_in_use(const Base& base) {
    for (const char* extension : generated_extensions) {
        for (const char* digit : {"", "0", "1", "2"}) {
            if (file_exists(ShortText("%s%s%s", base, digit, extension))) return true;
        }
    }
    return false;
}

}  // namespace

void randname(std::span<char> name, const char* extension, int digit) {
    if (std::ranges::none_of(generated_extensions,
                             [&](const char* known) { return same_text(known, extension); }))
        kolmu_print(MSG_DETAIL, "WARNING! Extension %s not supported in randname()!\n", extension);
    Base base;
    if (!read_base(base)) {
        // Each try a later second, even where the clock stands still: a held clock must not retry for ever.
        uint32_t earliest = 0;
        do {
            earliest = spell_time(base, earliest) + 1;
        } while (is_in_use(base));
        master_setenv(base_variable, base);
    }
    format_text(name, "%s%d%s", base, digit, extension);
}

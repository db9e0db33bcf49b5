#include "utilities/images/generated_name.h"

#include <algorithm>

#include "common/kolmu.h"
#include "runtime/calendar.h"
#include "runtime/file.h"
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

// Lets the second pass, so that no other run can come by the same base.
void spell_time(Base& base) {
    uint32_t time = calendar_seconds();
    while (calendar_seconds() == time) wait_ms(1);
    char* out = base;
    for (; time != 0; time /= 26) *out++ = 'A' + time % 26;
    *out = '\0';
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
        do {
            spell_time(base);
        } while (is_in_use(base));
        master_setenv(base_variable, base);
    }
    format_text(name, "%s%d%s", base, digit, extension);
}

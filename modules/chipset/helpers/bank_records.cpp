/*
 * Reads a bank type by name from the package and writes found banks to the display and the
 * self-sense file.
 */
#include "modules/chipset/helpers/bank_records.h"

#include "runtime/text.h"

// An unknown value gives `present` without an index, so callers can tell it from a missing
// parameter.
NamedParameter read_named_parameter(const char* key, Names names) {
    char text[20];
    if (!kolmu_param_string(key, text)) return {.present = false};
    for (uint16_t i = 0; i < names.size(); ++i) {
        if (same_text_ignoring_case(text, names[i])) return {.present = true, .index = i};
    }
    return {.present = true};
}

void record_bank(int number, Bank found, Bank configured, Names type_names) {
    if (found.size != 0) {
        const char* const type = type_names[found.type];
        kolmu_write_string(display_file, ShortText("Memory Bank %u:", number),
                           ShortText("Size = %u MB,  Type = %s", found.size, type));
        if (found.type != configured.type) kolmu_write_string(selfsense_file, bank_type_key(number), type);
    }
    // Outside the branch above, so that a bank now empty but configured with 32 MiB is recorded as
    // 0.
    if (found.size != configured.size)
        kolmu_write_int(selfsense_file, bank_size_key(number), found.size, Radix::decimal);
}

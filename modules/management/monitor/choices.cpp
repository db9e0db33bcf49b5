#include "modules/management/monitor/choices.h"

#include "runtime/text.h"

ShortText choice_text(const char* list, uint16_t index) {
    for (; index > 0 && *list != '\0'; ++list) index -= *list == ',';
    const char* comma = find_character(list, ',');
    return ShortText("%.*s", comma ? comma - list : strlen(list), list);
}

std::optional<uint16_t> find_choice(const char* list, const char* text) {
    for (uint16_t index = 0;; ++index) {
        const ShortText item = choice_text(list, index);
        if (*item.text() == '\0') return {};
        if (same_text_ignoring_case(item, text)) return index;
    }
}

#include "modules/management/asicmon/parameters.h"

#include "modules/management/asicmon/messages.h"
#include "modules/management/monitor/choices.h"
#include "runtime/text.h"

namespace {

// These share their numbers with errors of the message table.
enum class ParamError { not_a_number = 2, not_a_choice = 3 };

bool asic_param_text(const char* key, const char* default_text, ParamText& text) {
    if (kolmu_switch_string(ShortText("/%s", key), text) || kolmu_param_string(key, text)) return true;
    copy_text(text, default_text);
    return false;
}

void show_param(const char* key, const char* text) { asic_debug(3, "%s = %s\n", key, text); }

bool convert_choice(AsicParam& parameter, const char* text) {
    const auto index = find_choice(parameter.text, text);
    if (index) {
        parameter.value = *index;
    } else {
        report_error_text(ParamError::not_a_choice, "Parameter %s = %s, not one of: %s", parameter.key, text,
                          parameter.text);
    }
    return index.has_value();
}

bool convert_number(AsicParam& parameter, const char* text) {
    const char* rest = text;
    const auto number = scan_number(rest);
    if (!number || (parameter.type == param::byte && (*rest != '\0' || *number > UINT8_MAX)))
        return reject_number(parameter.key, text);
    parameter.value = *number;
    return true;
}

}  // namespace

bool asic_read_param(AsicParam& parameter) {
    ParamText text;
    // A number's default has no comma, and so is its own first item.
    parameter.found = asic_param_text(parameter.key, choice_text(parameter.text, 0), text);
    const auto convert = parameter.type == param::choice ? convert_choice : convert_number;
    if (!convert(parameter, text)) return false;
    show_param(parameter.key, text);
    return true;
}

void asic_read_text(const char* key, const char* default_text, ParamText& text) {
    asic_param_text(key, default_text, text);
    show_param(key, text);
}

void record_choice(const AsicParam& parameter) {
    kolmu_write_string(selfsense_file, parameter.key, choice_text(parameter.text, parameter.value));
}

std::optional<uint32_t> scan_number(const char*& text) {
    while (is_blank(*text)) ++text;
    const bool negative = *text == '-';
    if (negative || *text == '+') ++text;
    const bool hexadecimal = starts_with_ignoring_case(text, "0x");
    if (hexadecimal) text += 2;
    const auto number = scan_digits(text, hexadecimal ? 16 : *text == '0' ? 8 : 10);
    return number && negative ? 0 - *number : number;
}

bool reject_number(const char* key, const char* text) {
    report_error_text(ParamError::not_a_number, "Parameter %s = %s, numeric conversion failed", key, text);
    return false;
}

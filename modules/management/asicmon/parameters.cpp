/*
 * Reads a parameter as text and converts it by its type. asic_read_param builds the key, looks for
 * a given value, falls back on the default and passes the result to convert; a failure is reported
 * through reject and returned. The text travels in the shared param_text, which the next read
 * overwrites, so a caller that needs it must use it first. scan_number also serves callers that
 * take several numbers from one text.
 */
#include "modules/management/asicmon/parameters.h"

#include "common/parameters.h"
#include "modules/management/asicmon/messages.h"
#include "modules/management/monitor/choices.h"
#include "runtime/text.h"

char param_text[132];

namespace {

using Type = AsicParam::Type;

constexpr uint16_t parameter_level = 3;

// Returns the error it was given, so that a caller can report and leave in one statement.
template <typename... Arguments>
ParamError reject(ParamError error, const char* format, Arguments... arguments) {
    report_error_text(error, format, arguments...);
    return error;
}

bool asic_param_text(const char* key) {
    // The package is asked only when the switch is absent.
    return switch_text(ShortText("/%s", key), param_text) || kolmu_param_string(key, param_text);
}

template <typename Number>
ParamError convert_number(AsicParam& parameter, const char* key) {
    const char* rest = param_text;
    const auto number = scan_number(rest);
    // A chip_byte of "0x100", "-1" or "12x" is refused here; the other types let such texts pass.
    if (!number || (parameter.type == Type::chip_byte && (*rest != '\0' || *number > UINT8_MAX)))
        return reject_number(key);
    // The cast cuts to the width and then extends the sign: unsigned16 makes 0x2345 of "0x12345",
    // while signed16 keeps "-1" as 0xFFFFFFFF in value.
    parameter.value = static_cast<Number>(*number);
    return ParamError::none;
}

ParamError convert_choice(AsicParam& parameter, const char* key) {
    const auto index = find_choice(parameter.default_text, param_text);
    if (!index) {
        return reject(ParamError::not_a_choice, "Parameter %s = %s, not one of: %s", key, param_text,
                      parameter.default_text);
    }
    // Stores the position, not the text: "on" in "off,on" gives 1.
    parameter.value = *index;
    return ParamError::none;
}

ParamError convert(AsicParam& parameter, const char* key) {
    switch (parameter.type) {
        case Type::text: return ParamError::none;
        case Type::unsigned32:
        case Type::signed32: return convert_number<uint32_t>(parameter, key);
        case Type::unsigned16: return convert_number<uint16_t>(parameter, key);
        case Type::signed16: return convert_number<int16_t>(parameter, key);
        case Type::unsigned8:
        case Type::chip_byte: return convert_number<uint8_t>(parameter, key);
        case Type::signed8: return convert_number<int8_t>(parameter, key);
        case Type::is_default:
        case Type::is_not_default: {
            const bool same = parameter.default_text && same_text(param_text, parameter.default_text);
            // A text equal to the default gives 1 for is_default and 0 for is_not_default; a
            // different text gives the reverse.
            parameter.value = same == (parameter.type == Type::is_default);
            return ParamError::none;
        }
        case Type::choice: return convert_choice(parameter, key);
    }
    // Reached when type holds none of the enumerators.
    return reject(ParamError::bad_type, "Invalid Parameter type %d assigned to %s",
                  static_cast<int>(parameter.type), key);
}

}  // namespace

// The parameter must stay a pointer, since va_start on a reference is undefined. The key
// "SENSOR_%s" with the argument "temp" becomes "SENSOR_temp".
ParamError asic_read_param(AsicParam* parameter, ...) {
    char key[32];
    va_list arguments;
    va_start(arguments, parameter);
    const bool key_fits = format_text_list(key, parameter->key, arguments);
    va_end(arguments);
    if (!key_fits) return reject(ParamError::key_too_long, "Formated parameter label too long %s", key);

    // Stays false when the default is used, so found tells a given value from an assumed one.
    parameter->found = asic_param_text(key);
    if (!parameter->found) {
        const char* fallback = parameter->default_text;
        if (!fallback) return reject(ParamError::missing, "Required parameter not found: %s", key);
        // The default takes the same way through convert as a given text. For a choice it is the
        // first item, so "2,4,8,1" falls back on "2".
        copy_text(param_text, parameter->type == Type::choice ? choice_text(fallback, 0).text() : fallback);
    }
    if (const ParamError error = convert(*parameter, key); error != ParamError::none) return error;
    // Set after a successful conversion, and not withdrawn if a later read fails.
    parameter->initialized = true;
    asic_debug(parameter_level, "%s = %s\n", key, param_text);
    return ParamError::none;
}

// The key must hold no conversion such as %s, because no arguments follow it.
bool AsicParam::read() { return asic_read_param(this) == ParamError::none; }

void record_choice(const AsicParam& parameter) {
    // Without this check an unread parameter would be recorded as its first choice, value being 0.
    if (parameter.initialized) {
        kolmu_write_string(selfsense_file, parameter.key,
                           choice_text(parameter.default_text, parameter.value));
    } else {
        reject(ParamError::not_read, "Parameter %s, not initialized", parameter.key);
    }
}

// Advances the caller's pointer, so that a second call goes on behind the first number.
std::optional<uint32_t> scan_number(const char*& text) {
    while (is_blank(*text)) ++text;
    const bool negative = *text == '-';
    if (negative || *text == '+') ++text;
    const bool hexadecimal = starts_with_ignoring_case(text, "0x");
    if (hexadecimal) text += 2;
    // "010" gives 8. A lone "0" counts as octal and is still 0, because the digit itself has not
    // been skipped.
    const auto number = scan_digits(text, hexadecimal ? 16 : *text == '0' ? 8 : 10);
    // Negation wraps in 32 bits: "-5" becomes 0xFFFFFFFB, which convert_number narrows to its
    // type.
    return number && negative ? 0 - *number : number;
}

ParamError reject_number(const char* key) {
    return reject(ParamError::not_a_number, "Parameter %s = %s, numeric conversion failed", key, param_text);
}

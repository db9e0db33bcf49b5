#include "runtime/format.h"

#include <algorithm>

#include "runtime/text.h"

namespace {

constexpr int no_precision = -1;
constexpr int from_argument = -2;

struct Conversion {
    bool left_aligned = false;
    bool zero_padded = false;
    bool is_long = false;
    char positive_sign = '\0';
    char letter = '\0';
    int width = 0;
    int precision = no_precision;
};

// Steps through a format or its arguments.
struct Cursor {
    FarPtr at;

    char peek() const { return far_read_byte(at); }

    char next() {
        const char character = peek();
        if (character != '\0') at += 1;
        return character;
    }

    bool skip(char wanted) { return peek() == wanted && next(); }

    uint16_t word() {
        at += 2;
        return far_read_word(at + -2);
    }

    uint32_t dword() {
        const uint16_t low = word();
        return uint32_t{word()} << 16 | low;
    }
};

int parse_count(Cursor& format) {
    if (format.skip('*')) return from_argument;
    int count = 0;
    while (is_digit(format.peek())) count = count * 10 + format.next() - '0';
    return count;
}

// `format` stands behind the percent sign.
Conversion parse_conversion(Cursor& format) {
    Conversion conversion;
    for (;; format.next()) {
        const char flag = format.peek();
        if (flag == '-') {
            conversion.left_aligned = true;
        } else if (flag == '0') {
            conversion.zero_padded = true;
        } else if (flag == '+' || flag == ' ') {
            conversion.positive_sign = flag;
        } else {
            break;
        }
    }
    conversion.width = parse_count(format);
    if (format.skip('.')) conversion.precision = parse_count(format);
    format.skip('h');
    conversion.is_long = format.skip('l');
    conversion.letter = format.next();
    return conversion;
}

void repeat(TextSink sink, char character, int count) {
    for (; count > 0; --count) sink.put(sink.context, character);
}

void put_field(TextSink sink, const Conversion& conversion, char sign, FarPtr text, int length) {
    const int padding = conversion.width - length - (sign != '\0');
    if (!conversion.left_aligned && !conversion.zero_padded) repeat(sink, ' ', padding);
    repeat(sink, sign, sign != '\0');
    if (!conversion.left_aligned && conversion.zero_padded) repeat(sink, '0', padding);
    for (int i = 0; i < length; ++i) sink.put(sink.context, far_read_byte(text + i));
    if (conversion.left_aligned) repeat(sink, ' ', padding);
}

// A number's characters, gathered from the last to the first.
class Digits {
public:
    void prepend(char character) {
        if (first_ > 0) text_[--first_] = character;
    }

    void prepend_number(uint32_t value, char letter, int least_digits) {
        const uint32_t base = to_upper(letter) == 'X' ? 16 : 10;
        for (; value != 0 || least_digits > 0; value /= base, --least_digits) {
            const uint32_t digit = value % base;
            prepend(digit < 10 ? '0' + digit : (letter == 'x' ? 'a' : 'A') + digit - 10);
        }
    }

    void put(TextSink sink, const Conversion& conversion, char sign = '\0') const {
        put_field(sink, conversion, sign, to_far(text_ + first_), sizeof text_ - first_);
    }

private:
    char text_[32];
    size_t first_ = sizeof text_;
};

void put_integer(TextSink sink, Conversion conversion, Cursor& arguments) {
    uint32_t value = conversion.is_long ? arguments.dword() : arguments.word();
    char sign = '\0';
    if (conversion.letter == 'd' || conversion.letter == 'i') {
        const int32_t number = conversion.is_long ? static_cast<int32_t>(value) : static_cast<int16_t>(value);
        sign = number < 0 ? '-' : conversion.positive_sign;
        if (number < 0) value = 0 - static_cast<uint32_t>(number);
    }
    if (conversion.precision != no_precision) conversion.zero_padded = false;
    Digits digits;
    digits.prepend_number(value, conversion.letter,
                          conversion.precision == no_precision ? 1 : conversion.precision);
    digits.put(sink, conversion, sign);
}

// Up to nine decimals; a magnitude beyond 32 bits shows as "inf".
void put_real(TextSink sink, const Conversion& conversion, Cursor& arguments) {
    const double value = far_read<double>(arguments.at);
    arguments.at += sizeof value;
    const char sign = value < 0 ? '-' : conversion.positive_sign;
    const int decimals = conversion.precision == no_precision ? 6 : std::min(conversion.precision, 9);
    uint32_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long double rounded = __builtin_fabs(value) + 0.5L / scale;
    if (!(rounded < UINT32_MAX))
        return put_field(sink, conversion, sign, to_far(value == value ? "inf" : "nan"), 3);

    const uint32_t whole = rounded;
    Digits digits;
    digits.prepend_number((rounded - whole) * scale, 'u', decimals);
    if (decimals > 0) digits.prepend('.');
    digits.prepend_number(whole, 'u', 1);
    digits.put(sink, conversion, sign);
}

void put_pointer(TextSink sink, const Conversion& conversion, Cursor& arguments) {
    Digits digits;
    digits.prepend_number(arguments.word(), 'X', 4);
    digits.prepend(':');
    digits.prepend_number(arguments.word(), 'X', 4);
    digits.put(sink, conversion);
}

void put_text(TextSink sink, const Conversion& conversion, Cursor& arguments) {
    FarPtr text = FarPtr::from_packed(arguments.dword());
    if (!text) text = to_far("(null)");
    const int limit = conversion.precision < 0 ? UINT16_MAX : conversion.precision;
    int length = 0;
    while (length < limit && far_read_byte(text + length) != 0) ++length;
    put_field(sink, conversion, '\0', text, length);
}

void put_conversion(TextSink sink, Conversion conversion, Cursor& arguments) {
    if (conversion.width == from_argument) conversion.width = static_cast<int16_t>(arguments.word());
    if (conversion.precision == from_argument) conversion.precision = static_cast<int16_t>(arguments.word());
    switch (conversion.letter) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': return put_integer(sink, conversion, arguments);
        case 'f': return put_real(sink, conversion, arguments);
        case 'p': return put_pointer(sink, conversion, arguments);
        case 's': return put_text(sink, conversion, arguments);
        case 'c':
            put_field(sink, conversion, '\0', arguments.at, 1);
            arguments.word();
            return;
        default:
            sink.put(sink.context, '%');
            repeat(sink, conversion.letter, conversion.letter != '%' && conversion.letter != '\0');
    }
}

struct BoundedText {
    std::span<char> buffer;
    size_t length = 0;

    static void put(void* context, char character) {
        auto& text = *static_cast<BoundedText*>(context);
        if (text.length < text.buffer.size()) text.buffer[text.length++] = character;
    }
};

}  // namespace

void format_frame(TextSink sink, FarPtr format_address, FarPtr argument_address) {
    Cursor format{format_address};
    Cursor arguments{argument_address};
    while (const char character = format.next()) {
        if (character == '%') {
            put_conversion(sink, parse_conversion(format), arguments);
        } else {
            sink.put(sink.context, character);
        }
    }
}

void add_format_arguments(CallFrame& frame, const char* format_string, va_list arguments) {
    Cursor format{to_far(format_string)};
    while (const char character = format.next()) {
        if (character != '%') continue;
        const Conversion conversion = parse_conversion(format);
        if (conversion.width == from_argument) frame.word(va_arg(arguments, int));
        if (conversion.precision == from_argument) frame.word(va_arg(arguments, int));
        if (conversion.letter == 's') {
            frame.pointer(va_arg(arguments, const char*));
        } else if (conversion.letter == 'f') {
            frame.real(va_arg(arguments, double));
        } else if (find_character("diuxXcp", conversion.letter)) {
            const uint32_t value = va_arg(arguments, uint32_t);
            frame.word(value);
            if (conversion.is_long || conversion.letter == 'p') frame.word(value >> 16);
        }
    }
}

void format_to_sink(TextSink sink, const char* format, va_list arguments) {
    CallFrame frame;
    add_format_arguments(frame, format, arguments);
    format_frame(sink, to_far(format), to_far(frame.words));
}

bool format_text_list(std::span<char> buffer, const char* format, va_list arguments) {
    if (buffer.empty()) return false;
    BoundedText text{buffer};
    format_to_sink({BoundedText::put, &text}, format, arguments);
    const bool fits = text.length < buffer.size();
    buffer[fits ? text.length : buffer.size() - 1] = '\0';
    return fits;
}

bool format_text(std::span<char> buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool fits = format_text_list(buffer, format, arguments);
    va_end(arguments);
    return fits;
}

ShortText::ShortText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    format_text_list(text_, format, arguments);
    va_end(arguments);
}

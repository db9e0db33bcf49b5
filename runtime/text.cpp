/*
 * Provides byte, character and terminated-text operations, partly as plain loops and partly over
 * the far-memory helpers. Text comparisons and searches build on the byte functions, with strlen
 * setting how far they look. Number parsing runs from parse_number through scan_digits to
 * digit_value, which decides where the digits end.
 */
#include "runtime/text.h"

#include "runtime/far.h"

namespace {

unsigned digit_value(char character) {
    // Above every real digit value, so one comparison with the base rejects foreign characters and
    // oversized digits alike: 'f' gives 15, which base 16 takes and base 10 does not.
    constexpr unsigned no_digit = 36;
    if (is_digit(character)) return character - '0';
    return is_letter(character) ? to_upper(character) - 'A' + 10 : no_digit;
}

}  // namespace

void* memcpy(void* destination, const void* source, size_t bytes) {
    far_copy(to_far(destination), to_far(source), bytes);
    return destination;
}

void* memmove(void* destination, const void* source, size_t bytes) {
    // A destination above the source is filled from the last byte down, so that overlapping source
    // bytes are read before they are overwritten.
    if (destination <= source) return memcpy(destination, source, bytes);
    while (bytes-- > 0) static_cast<char*>(destination)[bytes] = static_cast<const char*>(source)[bytes];
    return destination;
}

void* memset(void* destination, int value, size_t bytes) {
    far_fill(to_far(destination), value, bytes);
    return destination;
}

int memcmp(const void* first, const void* second, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        const int difference = static_cast<const uint8_t*>(first)[i] - static_cast<const uint8_t*>(second)[i];
        if (difference != 0) return difference;
    }
    return 0;
}

void* memchr(const void* block, int value, size_t bytes) {
    for (auto* byte = static_cast<const uint8_t*>(block); bytes > 0; ++byte, --bytes) {
        if (*byte == static_cast<uint8_t>(value)) return const_cast<uint8_t*>(byte);
    }
    return nullptr;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

bool same_text(const char* first, const char* second) {
    // Includes the terminator. As memcmp stops at the first difference, a shorter second text is
    // not read past its end.
    return memcmp(first, second, strlen(first) + 1) == 0;
}

bool same_text_ignoring_case(const char* first, const char* second) {
    return starts_with_ignoring_case(first, second) && first[strlen(second)] == '\0';
}

bool starts_with_ignoring_case(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (to_upper(*text) != to_upper(*prefix)) return false;
    }
    return true;
}

const char* find_character(const char* text, char character) {
    return static_cast<const char*>(memchr(text, character, strlen(text)));
}

bool copy_text(std::span<char> destination, const char* source) {
    return far_copy_text(to_far(destination.data()), to_far(source), destination.size());
}

bool append_text(std::span<char> destination, const char* source) {
    // The remaining span begins at the old terminator, so the destination must already hold a
    // terminated text.
    return copy_text(destination.subspan(strlen(destination.data())), source);
}

void make_upper_case(char* text) {
    for (; *text != '\0'; ++text) *text = to_upper(*text);
}

char* trim(char* text) {
    while (is_blank(*text)) ++text;
    for (size_t length = strlen(text); length > 0 && is_blank(text[length - 1]);) text[--length] = '\0';
    return text;
}

std::optional<uint32_t> scan_digits(const char*& text, unsigned base) {
    if (digit_value(*text) >= base) return {};
    uint32_t value = 0;
    for (; digit_value(*text) < base; ++text) {
        // Checked before multiplying, which could wrap. In base 10, 429496729 takes a further 5
        // but no 6, since (4294967295 - 6) / 10 is 429496728.
        if (value > (UINT32_MAX - digit_value(*text)) / base) return {};
        value = value * base + digit_value(*text);
    }
    return value;
}

std::optional<uint32_t> parse_number(const char* text) {
    const bool negative = *text == '-';
    if (negative) ++text;
    const bool hexadecimal = starts_with_ignoring_case(text, "0x");
    if (hexadecimal) text += 2;
    const auto value = scan_digits(text, hexadecimal ? 16 : 10);
    // Rejects trailing characters and negatives below -80000000h; "-1" gives FFFFFFFFh.
    if (!value || *text != '\0' || (negative && *value > 0x80000000)) return {};
    return negative ? 0 - *value : *value;
}

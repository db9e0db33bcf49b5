// Bytes, characters and terminated texts in the data segment.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <span>

// The compiler and its headers call these by name.
extern "C" {
void* memcpy(void* destination, const void* source, size_t bytes);
void* memmove(void* destination, const void* source, size_t bytes);
void* memset(void* destination, int value, size_t bytes);
int memcmp(const void* first, const void* second, size_t bytes);
void* memchr(const void* block, int value, size_t bytes);
size_t strlen(const char* text);
}

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr bool is_letter(char c) { return to_upper(c) >= 'A' && to_upper(c) <= 'Z'; }
constexpr bool is_letter_or_digit(char c) { return is_letter(c) || is_digit(c); }

bool same_text(const char* first, const char* second);
bool same_text_ignoring_case(const char* first, const char* second);
bool starts_with_ignoring_case(const char* text, const char* prefix);

// The first occurrence, or null. The terminator is never found.
const char* find_character(const char* text, char character);

// Both cut the text to fit, always terminate it, and return false when they had to cut.
bool copy_text(std::span<char> destination, const char* source);
bool append_text(std::span<char> destination, const char* source);

void make_upper_case(char* text);

// Cuts the blanks off the end and returns the first character that is no blank.
char* trim(char* text);

// Reads the digits at `text` and moves past them. Nothing when there is none or the number exceeds 32 bits.
std::optional<uint32_t> scan_digits(const char*& text, unsigned base);

// A whole text as a decimal or "0x" hexadecimal number. A negative one comes back in two's complement.
std::optional<uint32_t> parse_number(const char* text);

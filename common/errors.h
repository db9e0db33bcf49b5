// Reporting a failure through the module's message table.
#pragma once

#include <array>
#include <span>
#include <type_traits>

#include "common/module.h"

// Any module's `enum class Error` converts to this, so that shared code can be handed a module's errors.
struct ErrorNumber {
    uint16_t value = 0;

    constexpr ErrorNumber() = default;
    template <typename Enum>
    requires std::is_enum_v<Enum>
    constexpr ErrorNumber(Enum error) : value(static_cast<uint16_t>(error)) {}
};

struct ErrorMessage {
    ErrorNumber number;
    const char* format;
};

// One table out of the messages that a family of modules shares and a module's own.
template <size_t shared_count, size_t own_count>
constexpr auto join_messages(const ErrorMessage (&shared)[shared_count],
                             const ErrorMessage (&own)[own_count]) {
    std::array<ErrorMessage, shared_count + own_count> table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = i < shared_count ? shared[i] : own[i - shared_count];
    return table;
}

// The two common error blocks: titled with MODULE_DOT_SUBTEST alone, and with the version behind it.
void print_error_block(const char* text, uint16_t error);
void print_error_block_with_version(const char* text, uint16_t error);

inline bool during_self_sense() { return test_number == self_sense_test; }

constexpr uint16_t largest_message_size = 1024;

struct ErrorReporter {
    uint16_t module_number;
    std::span<const ErrorMessage> messages;
    // A text must fit this with its terminator; at most largest_message_size.
    uint16_t message_size = 256;
    // While this says yes nothing is printed and the library is not told. Null: never silent.
    bool (*silent)() = during_self_sense;
    void (*print_block)(const char* text, uint16_t error) = print_error_block;
};

// Each module defines this beside its message table.
extern const ErrorReporter error_reporter;

// Formats the error's message, prints the error block and tells the library. Always returns test_failed.
TestResult report_test_error(ErrorNumber error, ...);

// The same with a format that is not in the table.
TestResult report_error_text(ErrorNumber error, const char* format, ...);

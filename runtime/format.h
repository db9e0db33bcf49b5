// printf formats with the widths of 16-bit DOS: a conversion takes 16 bits, or 32 with `l`.
// There are d, i, u, x, X, c, s and f, and %lp for a FarPtr as SSSS:OOOO; flags -, +, blank and 0; width and
// precision, also as *. Cast an `enum class` narrower than int first: it is passed without being widened.
#pragma once

#include <stdarg.h>

#include <span>

#include "runtime/far_call.h"

// Both cut the text to fit, always terminate it, and return false when they had to cut.
bool format_text(std::span<char> buffer, const char* format, ...);
bool format_text_list(std::span<char> buffer, const char* format, va_list arguments);

// A short formatted text as a value, such as an indexed key: ShortText("CPU_SPEED_%02d", index).
class ShortText {
public:
    explicit ShortText(const char* format, ...);
    operator const char*() const { return text_; }
    const char* text() const { return text_; }  // for passing it on to a %s

private:
    char text_[80];
};

// Where formatted characters go.
struct TextSink {
    void (*put)(void* context, char character);
    void* context;
};

void format_to_sink(TextSink sink, const char* format, va_list arguments);

// Appends the format's arguments as a 16-bit caller pushes them, texts as far pointers.
void add_format_arguments(CallFrame& frame, const char* format, va_list arguments);

// Formats from arguments in that form.
void format_frame(TextSink sink, FarPtr format, FarPtr arguments);

/*
 * Builds a string from a printf format; a result longer than 1023 characters is cut there.
 */
#include "sim/machine/error.h"

#include <cstdarg>
#include <cstdio>

namespace sim {

std::string format(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace sim

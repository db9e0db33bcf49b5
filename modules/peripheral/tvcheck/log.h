// The measurements' log, log.txt. The tests run without it when it cannot be opened.
#pragma once

#include "runtime/file.h"

inline File log_file;

inline bool open_log(bool append) {
    log_file = append ? File::append("log.txt") : File::create("log.txt");
    return log_file.is_open();
}

inline void log_print(const char* format, auto... arguments) {
    if (log_file.is_open()) log_file.print(format, arguments...);
}

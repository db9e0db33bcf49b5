// The files of measurements. The tests run without one that cannot be opened.
#pragma once

#include "platform/video_kit/console.h"

// A failure is noted on the console.
inline File open_text_file(const char* name, bool append = false) {
    const File file = append ? File::append(name) : File::create(name);
    if (!file.is_open()) console_print(" error: file creation problem \n");
    return file;
}

inline File log_file;

inline void open_log(bool append) { log_file = open_text_file("log.txt", append); }

inline void log_print(const char* format, auto... arguments) {
    if (log_file.is_open()) log_file.print(format, arguments...);
}

// What tvcheck needs from the console library.
#pragma once

#include "runtime/file.h"

// Straight to the screen, not through the test-services library.
inline void console_print(const char* format, auto... arguments) {
    File::standard_output().print(format, arguments...);
}

inline void call_video_bios(Registers& registers) { call_interrupt(0x10, registers); }

// BIOS mode 3. It clears the screen.
inline void console_text_mode() {
    Registers registers(0x0003);
    call_video_bios(registers);
}

// A disk that is write-protected or gone makes DOS ask the operator "Abort, Retry, Fail?". Abort ends the
// program there, which in the middle of replacing a file can leave no whole copy of it.
#pragma once

#include <stdint.h>

// While this lives, such an error fails the DOS call that met it, without asking. These may nest.
class CriticalErrorsFail {
public:
    CriticalErrorsFail();
    ~CriticalErrorsFail();
    CriticalErrorsFail(const CriticalErrorsFail&) = delete;
};

// What DOS named the last critical error that was failed so (the low byte of DI); the DOS call itself then
// says only dos_failed_on_critical_error.
constexpr uint8_t critical_write_protect = 0x00, critical_none = 0xFF;
extern uint8_t failed_critical_error;

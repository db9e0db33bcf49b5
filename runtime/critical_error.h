// A disk that is write-protected or gone makes DOS ask the operator "Abort, Retry, Fail?". Abort ends the
// program there, which in the middle of replacing a file can leave no whole copy of it.
#pragma once

// While this lives, such an error fails the DOS call that met it, without asking. These may nest.
class CriticalErrorsFail {
public:
    CriticalErrorsFail();
    ~CriticalErrorsFail();
    CriticalErrorsFail(const CriticalErrorsFail&) = delete;
};

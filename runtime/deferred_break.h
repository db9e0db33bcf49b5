// With BREAK=ON any DOS call may end the program on Ctrl-Break, and leave half of a change behind.
#pragma once

// While this lives only the console notices the key; it stays pending until then. These may nest.
class DeferredBreak {
public:
    DeferredBreak();
    ~DeferredBreak();
    DeferredBreak(const DeferredBreak&) = delete;

private:
    bool found_on_;
};

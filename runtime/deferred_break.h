// With BREAK=ON any DOS call may end the program on Ctrl-Break, and leave half of a change behind.
#pragma once

// While this lives only the console notices the key; it stays pending until then. These may nest.
// DOS notices Ctrl-Break only inside its console functions; this calls one, so that a pending break ends the
// program here. Waits that make no DOS call use it at every poll.
void check_for_ctrl_break();

class DeferredBreak {
public:
    DeferredBreak();
    ~DeferredBreak();
    DeferredBreak(const DeferredBreak&) = delete;

private:
    bool found_on_;
};

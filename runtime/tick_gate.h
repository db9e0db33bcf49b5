// A wait on the timer tick needs the tick to arrive: interrupts enabled, and IRQ 0 unmasked at the master
// interrupt controller. Whatever the caller did to either, a wait opens the way for as long as it lasts and
// then puts back only what it changed itself, so that it ends on time and leaves the machine as it found it.
#pragma once

// For a wait that outlives one call, such as the library's time-out. Zero is closed.
struct TickAccess {
    bool enabled_interrupts;
    bool unmasked_irq0;

    void open();
    void close();

    // Puts back the mask but leaves interrupts enabled: for a run that is ending.
    void release();
};

// Open while it lives.
class TickGate {
public:
    TickGate() { access_.open(); }
    ~TickGate() { access_.close(); }
    TickGate(const TickGate&) = delete;

private:
    TickAccess access_{};
};

// A wait on the timer tick needs the tick to arrive: interrupts enabled, and IRQ 0 unmasked at the master
// interrupt controller. Whatever the caller did to either, a wait opens the way for as long as it lasts and
// then puts back only what it changed itself, so that it ends on time and leaves the machine as it found it.
//
// The tick may also not come at all: channel 0 of the timer left in a one-shot mode, or a failed timer. So
// every wait looks at the tick each time it polls, and when the tick stands still while the real-time clock
// says some seconds passed, the tick is taken as stopped: the program says so once on standard error, the
// waits under way end as if their time ran out, and later ones are timed by the real-time clock until the
// tick advances again.
#pragma once

#include <stdint.h>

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

// One look at the tick, for a wait that polls; it takes at least a few microseconds, whatever the processor.
void watch_tick();

// The tick was found stopped, and has not advanced since.
bool tick_stopped();

// Halts until the next interrupt where the tick is sure to bring one; otherwise returns at once, and the
// caller looks again.
void pause_for_interrupt();

// For a wait that goes where no look can reach, such as the library's delay: true once the tick is seen to
// come, false when it is found stopped.
bool tick_comes();

// A wait's limit for when the tick has stopped; the tick's own count still rules while it comes.
class StoppedTickLimit {
public:
    explicit StoppedTickLimit(uint32_t milliseconds);

    // Looks at the tick. True once it has stopped and, by the guard's count, the time has passed since this
    // began; a wait that began before the stop was found ends with the finding, as if its time ran out.
    bool passed() const;

    // What is left of the time by the guard's count, 0 once it has passed; while the tick comes, the most
    // there is, for the tick's count bounds the wait.
    uint32_t left_ms() const;

private:
    uint32_t elapsed_ms() const;

    uint32_t milliseconds_;
    bool began_stopped_;
    uint32_t accesses_;
    uint32_t seconds_;
};

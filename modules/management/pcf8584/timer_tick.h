// A 1 kHz timer interrupt, for time-outs far shorter than the BIOS's 55 ms tick.
#pragma once

#include <stdint.h>

#include "runtime/tick_gate.h"

// Speeds the timer up until the program exits. The BIOS's handler goes on running at about its usual rate.
void timer_start();

// Loads the tick's down-counter; also a limit for poll_until. There is one counter. While it lives the tick
// can arrive (runtime/tick_gate.h); while the tick has stopped, the time is the tick gate's count.
class Countdown {
public:
    explicit Countdown(uint16_t milliseconds);
    bool passed() const;

private:
    TickGate gate_;
    StoppedTickLimit stopped_limit_;
};

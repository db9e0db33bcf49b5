// The time of day, the running time, and waits on them. All of it needs the timer interrupt; while that has
// stopped, the waits go on by the tick gate's count (tick_gate.h).
#pragma once

#include <stdint.h>

#include "runtime/date_time.h"
#include "runtime/tick_gate.h"

Date get_date();
TimeOfDay get_time();

// False when DOS refuses the value.
bool set_date(Date date);
bool set_time(TimeOfDay time);

// The BIOS's count of 55 ms ticks since midnight.
uint32_t bios_ticks();

// Milliseconds since the first call, in steps of one tick. It goes on counting past midnight.
int32_t clock_ms();

// For a limit's left_ms: what is left until `end` on clock_ms, or by `stopped_limit` where that is less.
uint32_t left_before(int32_t end, const StoppedTickLimit& stopped_limit);

// A moment on clock_ms; also a limit for poll_until. While it lives the tick can arrive (tick_gate.h), and
// each time it is asked it looks whether the tick still does.
class Deadline {
public:
    explicit Deadline(uint32_t milliseconds_from_now)
        : end_(clock_ms() + milliseconds_from_now), stopped_limit_(milliseconds_from_now) {}
    bool passed() const { return stopped_limit_.passed() || clock_ms() >= end_; }

    // What is left of it: on clock_ms, or by the guard's count while the tick has stopped. 0 once passed.
    uint32_t left_ms() const { return left_before(end_, stopped_limit_); }

private:
    TickGate gate_;
    int32_t end_;
    StoppedTickLimit stopped_limit_;
};

// Until clock_ms has advanced that far. They leave interrupts and the timer's mask as they found them.
void wait_ms(uint32_t milliseconds);
inline void wait_seconds(uint16_t seconds) { wait_ms(seconds * 1000); }

// The lesser of a pause and what is left of a wait's limit (a Deadline, or a Timeout of common/kolmu.h), so
// that a wait which pauses between its polls still ends within a tick of its time, and pauses as it always
// did while its limit is far.
template <typename Limit>
uint32_t pause_within(uint32_t milliseconds, const Limit& limit) {
    const uint32_t left = limit.left_ms();
    return milliseconds < left ? milliseconds : left;
}

// The one way to wait for hardware.
#pragma once

#include <stdint.h>

// A limit that needs no clock, for waits with interrupts off. A port read takes about a microsecond.
class Tries {
public:
    explicit Tries(uint32_t count) : left_(count) {}
    bool passed() { return left_ == 0 || --left_ == 0; }

private:
    uint32_t left_;
};

// Asks `ready` until it says yes (true) or the limit has passed (false). The limit is a Tries, a Deadline
// (clock.h) or a Timeout (common/kolmu.h).
template <typename Limit, typename Condition>
bool poll_until(Limit&& limit, Condition ready) {
    do {
        if (ready()) return true;
    } while (!limit.passed());
    return false;
}

/*
 * Keeps actions in order of due time, then of creation, so those due together run first come,
 * first served.
 */
#include "sim/machine/clock.h"

namespace sim {

Clock::EventId Clock::after(Time delay, std::function<void()> action) {
    const EventId event{now_ + delay, ++event_count_};
    events_.emplace(event, std::move(action));
    alarm_ = std::min(alarm_, event.first);
    return event;
}

void Clock::run_due_events() {
    while (next_event() <= now_) events_.extract(events_.begin()).mapped()();
}

}  // namespace sim

// Virtual time. It advances only with the work of the processors, so every run is repeatable.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

namespace sim {

using Time = uint64_t;  // nanoseconds
constexpr Time microsecond = 1000;
constexpr Time millisecond = 1000 * microsecond;
constexpr Time second = 1000 * millisecond;
constexpr Time never = UINT64_MAX;

class Clock {
public:
    // What a straight run of instructions and a port access cost. A test of a long time-out may raise them,
    // up to about a millisecond, to get there sooner.
    Time block_time = 400;
    Time port_time = microsecond;

    Time now() const { return now_; }
    void advance(Time time) { now_ += time; }

    using EventId = std::pair<Time, uint64_t>;
    EventId after(Time delay, std::function<void()> action);
    void cancel(EventId event) { events_.erase(event); }

    Time next_event() const { return events_.empty() ? never : events_.begin()->first.first; }
    void run_due_events();

    // The running processor looks up from its work only at the alarm.
    bool count_block() { return (now_ += block_time) >= alarm_; }
    void set_alarm(Time time) { alarm_ = std::min(time, next_event()); }
    void ring() { alarm_ = 0; }

private:
    Time now_ = 0;
    Time alarm_ = 0;
    uint64_t event_count_ = 0;
    std::map<EventId, std::function<void()>> events_;
};

}  // namespace sim

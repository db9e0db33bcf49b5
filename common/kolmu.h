// The services of the test-services library. Any of them may end the program through `cleanup`.
#pragma once

#include <stdarg.h>

#include <span>

#include "common/kolmu_services.h"
#include "runtime/clock.h"
#include "runtime/tick_gate.h"

// Every module's first call: binds the library and hooks Ctrl-Break. `cleanup` runs on a stack of its own
// (3 KiB) when the run is aborted, which may be before this call has returned.
using Cleanup = void (*)(uint16_t status);
void kolmu_register(Cleanup cleanup);

// Ends the run as an abort by the library does: the module's `cleanup`, then the exit.
[[noreturn]] void kolmu_end_run(uint8_t exit_code);

uint8_t kolmu_next_test();
void kolmu_report_result(TestResult result, uint8_t test);
void kolmu_report_error(uint8_t test);
void kolmu_drop_test(uint8_t test);
void kolmu_drop_test2(uint8_t test);

// See runtime/format.h for the formats.
void kolmu_print(MessageLevel level, const char* format, ...);
void kolmu_print_list(MessageLevel level, const char* format, va_list arguments);

// The operator's answer: up to `maximum` characters and a terminator, all of them in `allowed` if given. On
// an empty line a library may leave the buffer as it was, so a caller can preset its default there.
void kolmu_read_input(char* answer, uint16_t maximum, const char* allowed = nullptr);

// The same into a buffer that starts empty, so that an empty line reads as "" with any library. It takes as
// many characters as the buffer holds with its terminator.
void kolmu_read_answer(std::span<char> answer, const char* allowed = nullptr);

uint16_t kolmu_get_seed();
uint8_t kolmu_get_verbose();

// Waits that many BIOS ticks of 55 ms, whatever the caller did to interrupts or the timer's mask. Where the
// tick does not come, the library would wait for ever, so the binding waits by the tick gate's count instead.
void kolmu_delay(uint16_t ticks);

// `expired` turns non-zero when the time is up; 0.0 disarms. Until then the library keeps interrupts enabled
// and the timer unmasked; disarming puts back what arming changed. There is one timer. It counts ticks: poll
// it through a TimeoutLimit.
void kolmu_set_timeout(double seconds, volatile uint8_t& expired);

// Whether the library's time-out, armed for that long just now, is up: its flag, or the time on clock_ms, or,
// while the tick has stopped, the tick gate's count. The library rounds its count of ticks up, so that its
// flag may come most of a tick after the time and a tick more; the clock ends the wait within a tick of it.
// Each question looks at the tick (runtime/tick_gate.h).
class TimeoutLimit {
public:
    TimeoutLimit(double seconds, const volatile uint8_t& expired);
    bool passed() const;
    uint32_t left_ms() const;  // as a Deadline's (runtime/clock.h); 0 once the flag is up

private:
    const volatile uint8_t& expired_;
    int32_t end_;  // on clock_ms
    StoppedTickLimit stopped_limit_;
};

// The library's timer, armed while this lives; also a limit for poll_until.
class Timeout {
public:
    explicit Timeout(double seconds);
    ~Timeout();
    Timeout(const Timeout&) = delete;
    bool passed() const { return limit_.passed(); }
    uint32_t left_ms() const { return limit_.left_ms(); }

private:
    TimeoutLimit limit_;
};

// Pauses that many ticks, or less where the wait's limit (a Timeout, TimeoutLimit or Deadline) has less left,
// so that a wait which pauses between its polls still ends within a tick of its time.
template <typename Limit>
void kolmu_delay_within(uint16_t ticks, const Limit& limit) {
    const uint32_t left = limit.left_ms();
    // The library's delay may take a tick more than asked, for the tick under way counts for none: it is
    // asked for fewer ticks than are left, and the rest is waited on the clock, which ends with the limit.
    const uint32_t whole = left > 0 ? (left - 1) / 55 : 0;
    if (whole >= ticks) return kolmu_delay(ticks);
    if (whole > 0) kolmu_delay(whole);
    wait_ms(limit.left_ms());
}

// True when the switch is present. Its value is the next word; without one, `value` stays as it is.
bool kolmu_switch_int(const char* name, uint16_t& value);
bool kolmu_switch_long(const char* name, uint32_t& value);
bool kolmu_switch_string(const char* name, std::span<char> value);

// True when the package or a self-sense record has the key; otherwise `value` stays as it is.
bool kolmu_param_int(const char* key, uint16_t& value, Radix radix = Radix::hex);
bool kolmu_param_long(const char* key, uint32_t& value, Radix radix = Radix::hex);
bool kolmu_param_string(const char* key, std::span<char> value);

void kolmu_write_int(const char* file, const char* key, uint16_t value, Radix radix);
void kolmu_write_long(const char* file, const char* key, uint32_t value, Radix radix);
void kolmu_write_string(const char* file, const char* key, const char* text);

// The records that follow describe a further device.
void kolmu_new_instance();

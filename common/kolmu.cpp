#include "common/kolmu.h"

#include "common/binding.h"
#include "runtime/clock.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace {

// Not on the stack: an abort leaves the timer armed while it runs `cleanup`.
volatile uint8_t timeout_expired;

// A day: no time-out of ours is longer, and the milliseconds stay well inside 32 bits.
constexpr double longest_timeout = 24 * 60 * 60;

bool found(uint32_t result) { return static_cast<uint16_t>(result) != 0; }

uint16_t flag(Radix radix) { return static_cast<uint16_t>(radix); }

}  // namespace

uint8_t kolmu_next_test() { return dispatch(ServiceCall(Service::next_test)); }

void kolmu_report_result(TestResult result, uint8_t test) {
    dispatch(ServiceCall(Service::report_result).word(result).word(test));
}

void kolmu_report_error(uint8_t test) { dispatch(ServiceCall(Service::report_error).word(test)); }

void kolmu_drop_test(uint8_t test) { dispatch(ServiceCall(Service::drop_test).word(test)); }

void kolmu_drop_test2(uint8_t test) { dispatch(ServiceCall(Service::drop_test2).word(test)); }

void kolmu_print(MessageLevel level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    kolmu_print_list(level, format, arguments);
    va_end(arguments);
}

void kolmu_print_list(MessageLevel level, const char* format, va_list arguments) {
    ServiceCall call(Service::print);
    add_format_arguments(call.word(level).pointer(format), format, arguments);
    dispatch(call);
}

void kolmu_read_input(char* answer, uint16_t maximum, const char* allowed) {
    dispatch(ServiceCall(Service::read_input).pointer(answer).word(maximum).pointer(allowed));
}

void kolmu_read_answer(std::span<char> answer, const char* allowed) {
    answer[0] = '\0';
    kolmu_read_input(answer.data(), answer.size() - 1, allowed);
}

uint16_t kolmu_get_seed() { return dispatch(ServiceCall(Service::get_seed)); }

uint8_t kolmu_get_verbose() {
    uint8_t verbose_flag = 0;
    dispatch(ServiceCall(Service::get_verbose).pointer(&verbose_flag));
    return verbose_flag;
}

void kolmu_delay(uint16_t ticks) {
    if (ticks != 0 && !tick_comes()) return wait_ms(ticks * 55UL);
    dispatch(ServiceCall(Service::delay).word(ticks));
}

void kolmu_set_timeout(double seconds, volatile uint8_t& expired) {
    dispatch(ServiceCall(Service::set_timeout).real(seconds).pointer(to_far(&expired)));
}

namespace {

uint32_t timeout_ms(double seconds) {
    return seconds < longest_timeout ? seconds * 1000 : longest_timeout * 1000;
}

}  // namespace

TimeoutLimit::TimeoutLimit(double seconds, const volatile uint8_t& expired)
    : expired_(expired), end_(clock_ms() + timeout_ms(seconds)), stopped_limit_(timeout_ms(seconds)) {}

bool TimeoutLimit::passed() const { return expired_ || stopped_limit_.passed() || clock_ms() >= end_; }

uint32_t TimeoutLimit::left_ms() const { return expired_ ? 0 : left_before(end_, stopped_limit_); }

Timeout::Timeout(double seconds) : limit_(seconds, timeout_expired) {
    timeout_expired = 0;
    kolmu_set_timeout(seconds, timeout_expired);
}

Timeout::~Timeout() { kolmu_set_timeout(0.0, timeout_expired); }

bool kolmu_switch_int(const char* name, uint16_t& value) {
    return found(dispatch(ServiceCall(Service::switch_int).pointer(name).pointer(&value)));
}

bool kolmu_switch_long(const char* name, uint32_t& value) {
    return found(dispatch(ServiceCall(Service::switch_long).pointer(name).pointer(&value)));
}

bool kolmu_switch_string(const char* name, std::span<char> value) {
    char text[switch_text_size] = "";
    if (!found(dispatch(ServiceCall(Service::switch_string).pointer(name).pointer(text)))) return false;
    copy_text(value, text);
    return true;
}

bool kolmu_param_int(const char* key, uint16_t& value, Radix radix) {
    return found(dispatch(ServiceCall(Service::param_int).pointer(key).pointer(&value).word(flag(radix))));
}

bool kolmu_param_long(const char* key, uint32_t& value, Radix radix) {
    return found(dispatch(ServiceCall(Service::param_long).pointer(key).pointer(&value).word(flag(radix))));
}

bool kolmu_param_string(const char* key, std::span<char> value) {
    return found(
        dispatch(ServiceCall(Service::param_string).pointer(key).pointer(value.data()).word(value.size())));
}

void kolmu_write_int(const char* file, const char* key, uint16_t value, Radix radix) {
    dispatch(ServiceCall(Service::write_int).pointer(file).pointer(key).word(value).word(flag(radix)));
}

void kolmu_write_long(const char* file, const char* key, uint32_t value, Radix radix) {
    dispatch(ServiceCall(Service::write_long).pointer(file).pointer(key).dword(value).word(flag(radix)));
}

void kolmu_write_string(const char* file, const char* key, const char* text) {
    dispatch(ServiceCall(Service::write_string).pointer(file).pointer(key).pointer(text));
}

void kolmu_new_instance() { dispatch(ServiceCall(Service::new_instance).word(0).word(0)); }

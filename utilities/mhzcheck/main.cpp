// mhzcheck: reads, steps and sets the multiplexer value that chooses the processor's clock.

#include "common/parameters.h"
#include "runtime/format.h"
#include "utilities/dmi/board_dmi.h"
#include "utilities/dmi/dmi_errors.h"

namespace {

constexpr char wanted_speed_key[] = "NEW_CPU_SPEED";
constexpr uint16_t step_settling_ticks = 9;
constexpr uint16_t set_settling_ticks = 18;

uint32_t saved_value;
bool restore_pending;

bool mux_access(uint32_t& value, DmiAction action) {
    DmiInfo dmi;
    return dmi_succeeded(dmi_get_info(dmi)) && dmi_succeeded(dmi_mux(action, 0, value, dmi.dmi_selector));
}

bool read_mux(uint32_t& value) { return mux_access(value, DmiAction::read); }

bool write_mux(uint32_t value, uint16_t settling_ticks) {
    if (!mux_access(value, DmiAction::write)) return false;
    kolmu_delay(settling_ticks);
    return true;
}

TestResult expect_value(uint32_t expected, uint32_t actual, Error error = Error::wrong_speed) {
    return actual == expected ? test_passed : report_test_error(error, expected, actual);
}

bool read_speed(const char* key, uint32_t& speed) {
    uint16_t value;
    if (!kolmu_param_int(key, value, Radix::decimal)) return false;
    speed = static_cast<int16_t>(value);
    return true;
}

bool read_wanted_speed(uint32_t& speed) {
    if (read_speed(wanted_speed_key, speed)) return true;
    report_test_error(Error::missing_parameter, wanted_speed_key, "(none)");
    return false;
}

TestResult speed_self_sense() {
    uint32_t value = 0;
    if (!read_mux(value)) return test_failed;
    kolmu_print(MSG_PROGRESS, "pkg:  %d, mux: %d\n", param_int_or(wanted_speed_key, 0, Radix::decimal),
                value);
    update_record(wanted_speed_key, value, Radix::decimal);
    kolmu_write_string(display_file, "I2CMUX DEVICE", "detected.");
    return test_passed;
}

TestResult try_speed(uint32_t speed) {
    if (!write_mux(speed, step_settling_ticks)) return test_failed;
    trace("CPU speed sent to mux: %d \n", speed);
    uint32_t value = 0;
    if (!read_mux(value)) return test_failed;
    kolmu_delay(1);
    trace("CPU speed received from mux: %lu \n", value);
    return expect_value(speed, value);
}

TestResult step_cpu_speeds() {
    uint32_t speeds[20];
    size_t count = 0;
    for (; count < std::size(speeds) && read_speed(ShortText("CPU_SPEED_%02d", count), speeds[count]);
         ++count) {
        trace_progress("CPU speed %d found.\n", speeds[count]);
    }
    // After a restore that failed, the value to go back to is still the one found first.
    if (!restore_pending && !read_mux(saved_value)) return test_failed;
    restore_pending = true;
    for (const uint32_t speed : std::span(speeds, count)) {
        if (try_speed(speed) != test_passed) return test_failed;
    }

    trace("Restoring CPU speed to %lu \n", saved_value);
    uint32_t value = 0;
    if (!write_mux(saved_value, step_settling_ticks) || !read_mux(value)) return test_failed;
    restore_pending = value != saved_value;
    return expect_value(saved_value, value, Error::speed_not_restored);
}

TestResult show_mux() {
    uint32_t value = 0;
    if (!read_mux(value)) return test_failed;
    kolmu_print(MSG_PROGRESS, "MUX register contents: %lu\n", value);
    return test_passed;
}

TestResult compare_cpu_speed() {
    uint32_t wanted;
    if (!read_wanted_speed(wanted)) return test_failed;
    trace("pkg parameter: %lu\n", wanted);
    uint32_t value = 0;
    if (!read_mux(value)) return test_failed;
    trace("mux parameter: %lu\n", value);
    return expect_value(wanted, value);
}

TestResult set_cpu_speed() {
    uint32_t wanted;
    if (!read_wanted_speed(wanted)) return test_failed;
    trace("parameter: %d\n", wanted);
    uint32_t value = 0;
    if (!write_mux(wanted, set_settling_ticks) || !read_mux(value)) return test_failed;
    if (value == wanted) restore_pending = false;
    return expect_value(wanted, value);
}

constexpr Test tests[] = {
    {0, speed_self_sense}, {1, step_cpu_speeds}, {2, show_mux}, {3, compare_cpu_speed}, {4, set_cpu_speed},
};

void cleanup(uint16_t status) {
    trace_cleanup(status);
    if (restore_pending && mux_access(saved_value, DmiAction::write)) restore_pending = false;
}

}  // namespace

int main() {
    kolmu_register(cleanup);
    read_verbose_and_title();
    return run_tests({.tests = tests, .exit_rule = ExitRule::any_failure, .cleanup_after_test = cleanup});
}

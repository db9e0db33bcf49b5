// The live display, the chassis-intrusion input and the fan divisors.

#include <utility>

#include "modules/management/asicmon/messages.h"
#include "modules/management/asicmon/parameters.h"
#include "modules/management/asicmon/sensors.h"
#include "modules/management/asicmon/tests.h"
#include "runtime/dos.h"

namespace {

// In counts, either way, around half of the first count.
constexpr int half_count_tolerance = 3;

// The divisor test ends with a count that was taken at its own divisor.
bool counts_are_stale;

// The key stays where it is.
bool key_is_waiting() {
    Registers registers(dos_check_input);
    call_dos(registers);
    return registers.al != 0;
}

// The member pointer picks the row, so one function prints both the high and the low limits.
void print_limits(const char* title, const LimitSet& limit_set, uint16_t Limits::*which) {
    kolmu_print(MSG_DETAIL, title);
    for (const Limits& limits : limit_set) kolmu_print(MSG_DETAIL, "0x%2.2x ", limits.*which);
    kolmu_print(MSG_DETAIL, "\n");
}

// A sensor whose status bit is set stands out by its message level.
void print_readings() {
    uint8_t readings[input_count];
    asic_read_block(reading_register(0), readings);
    const uint16_t status = asic_read_status();
    kolmu_print(MSG_DETAIL, "  ");
    for (int i = 0; i < sensor_count; ++i) {
        const MessageLevel level = status & asic_sensors[i].status_bit ? MSG_ERROR : MSG_DETAIL;
        if (i < input_count) {
            kolmu_print(level, " 0x%2.2x", readings[i]);
        } else {
            // These sensors have a status bit but no reading.
            kolmu_print(level, " ****");
        }
    }
    // Returns to the start of the line, so that the next readings overwrite these.
    kolmu_print(MSG_DETAIL, "\r");
}

// Clears the latch first, so that an old intrusion does not count. With the cover on the bit must
// then stay clear; with it off the bit must come back.
TestResult asic_check_intrusion(bool cover_on) {
    asic_set_bits(chassis_clear_register, chassis_clear);
    if (asic_wait_status(!cover_on, status_intrusion).stubborn_bits == 0) return test_passed;
    return report_test_error(cover_on ? Error::intrusion_unexpected : Error::intrusion_missing);
}

TestResult drive_and_check(bool signalled) {
    asic_debug(0, "drive RTS %s\n", signalled ? "high" : "low");
    drive_intrusion(param::loopback_port.value, signalled);
    // A signalled intrusion looks like an open cover, hence the negation.
    return asic_check_intrusion(!signalled);
}

// Raises the divisor by one step, which doubles it and should halve the count. The ASIC must be
// running, with a count taken at the present divisor.
TestResult asic_fan_divide_check(int fan) {
    const uint8_t count = asic_fan_count(fan);
    const uint8_t code = asic_divisor_code(fan);
    // There is no higher code to step to, so this fan passes untested.
    if (code == divide_by_8) return test_passed;

    asic_debug(0, "Testing Fan%d, divide by %d\n", fan + 1, code);
    asic_set_divisor_code(fan, code + 1);
    asic_wait_for_readings();
    const uint8_t halved = asic_fan_count(fan);
    asic_set_divisor_code(fan, code);
    // A count of 151 should fall to 75: 72 to 78 passes, 79 fails.
    if (__builtin_abs(halved - count / 2) <= half_count_tolerance) return test_passed;
    return report_test_error(Error::fan_divisor, fan + 1, code + 1, halved, count);
}

}  // namespace

TestResult monitor_sensors() {
    // Writes the whole register, so just the start bit stays set.
    asic_reg_write(config_register, config_start);
    kolmu_print(MSG_DETAIL, "   2.5a 2.5b 3.3v +5v  +12v -12v -5v  Temp Fan1 Fan2 Fan3 BTI  CHSS FIFO SMI\n");
    const LimitSet limit_set = read_limits();
    print_limits("hi ", limit_set, &Limits::high);
    print_limits("lo ", limit_set, &Limits::low);
    while (!key_is_waiting()) {
        // Cleared in every round, so that the display shows an intrusion that is present now and
        // not one long past.
        asic_set_bits(chassis_clear_register, chassis_clear);
        asic_wait_for_readings();
        print_readings();
    }
    kolmu_print(MSG_DETAIL, "\n");
    return test_passed;
}

TestResult check_chassis_intrusion() {
    return param::cover.read() ? asic_check_intrusion(param::cover.value) : test_failed;
}

TestResult check_fan_divisors() {
    // Passes before the ASIC is touched when neither fan is tested.
    if (!fan_is_tested(0) && !fan_is_tested(1)) {
        kolmu_print(MSG_DETAIL, "Fans not tested: parameters set to IGNORE\n");
        return test_passed;
    }
    asic_reg_write(config_register, config_start);
    // The first run uses the counts that are there and sets the flag. A repeated run waits, since
    // the counts may date from the last run's doubled divisor.
    if (std::exchange(counts_are_stale, true)) asic_wait_for_readings();
    const uint8_t divisors = asic_reg_read(divisor_register);
    TestResult result = test_passed;
    for (int fan = 0; fan < adjustable_fan_count; ++fan) {
        if (fan_is_tested(fan)) result |= asic_fan_divide_check(fan);
    }
    // Puts both fans' divisors back at once.
    asic_reg_write(divisor_register, divisors);
    // Reading the status drops the bits that the changed counts may have tripped.
    asic_read_status();
    asic_clear_bits(config_register, config_start);
    return result;
}

TestResult check_chassis_loopback() {
    if (!param::loopback_port.read()) return test_failed;
    asic_debug(0, "com%d ", param::loopback_port.value + 1);
    // Shows first that an intrusion can be signalled at all; without that the later steps would
    // tell nothing.
    if (drive_and_check(true) != test_passed) return test_failed;
    const TestResult result = drive_and_check(false);
    // The operator evaluates both sides, so the line is driven high again even when the low step
    // has failed.
    return result | drive_and_check(true);
}

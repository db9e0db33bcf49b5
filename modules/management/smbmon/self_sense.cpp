// Test 0: finds the chip and learns limits around what it measures now.

#include <algorithm>

#include "modules/management/smbmon/lm78.h"
#include "modules/management/smbmon/tests.h"
#include "modules/management/smbmon/units.h"

namespace {

constexpr uint8_t fan_test = 6;
constexpr uint16_t all_fans = 0x700;

// A fan's count halves with its clock; that of an empty socket stays at the top.
constexpr int least_count_change = 16;

// Kept inside `allowed`: mon_read_config would refuse every later run otherwise.
Range limits_around(long double value, Range allowed) {
    const auto limit = [&](long double percent) -> uint16_t {
        return std::clamp<int32_t>(value * (percent * one_percent + 1), allowed.min, allowed.max);
    };
    return {limit(-config.sens_accuracy), limit(config.sens_accuracy)};
}

void learn_voltages_and_temperature(Monitor& chip) {
    for (int i = 0; i < voltage_count; ++i) {
        config.volt[i] = limits_around(to_millivolts(chip.read(reading_register(i))), millivolt_range);
    }
    config.temp =
        limits_around(to_fahrenheit(chip.read(reading_register(temperature_input))), fahrenheit_range);
}

// Begins with the fans' clocks divided by 2.
void learn_fans(Monitor& chip) {
    uint8_t counts[fan_count];
    for (int fan = 0; fan < fan_count; ++fan) {
        counts[fan] = chip.read(reading_register(first_fan_input + fan));
        config.fan_speed[fan] = limits_around(fan_clock / 2.0L / usable_count(counts[fan]), rpm_range);
    }
    chip.set_divisors(divide_by_4);
    kolmu_delay(config.delay);

    // The third fan cannot be told from an empty socket this way, and counts as absent.
    config.mask |= all_fans;
    for (int fan = 0; fan < adjustable_fan_count; ++fan) {
        const int input = first_fan_input + fan;
        const int change = chip.read(reading_register(input)) - counts[fan];
        if (__builtin_abs(change) >= least_count_change) config.mask &= ~(1 << input);
    }
}

}  // namespace

TestResult mon_self_sense() {
    if (mon_detect() != test_passed) return test_failed;
    Monitor chip;
    chip.save_divisors_and_stop();
    chip.set_divisors(divide_by_2);
    chip.clear_chassis();
    chip.measure();

    config.vid_bits = chip.read_vid();
    config.chassis_cover = !shows_intrusion(chip.read(status_high_register));
    learn_voltages_and_temperature(chip);
    learn_fans(chip);

    // What was learned through a failed access must not replace good records.
    if (chip.close() != test_passed) return test_failed;
    if ((config.mask & all_fans) == all_fans) kolmu_drop_test(fan_test);
    mon_write_records();
    return test_passed;
}

// Test 10: moves the limits around, below and above each reading, and watches the status bits.

#include <algorithm>

#include "modules/management/smbmon/lm78.h"
#include "modules/management/smbmon/tests.h"
#include "modules/management/smbmon/units.h"

namespace {

struct Phase {
    const char* name;
    int inputs;
    int high_steps, low_steps;  // from the reading, in units of comp_accuracy
    bool violated;
    Error error;
};

// The temperature's low limit is a hysteresis: it trips only once the high limit has.
constexpr Phase phases[] = {
    {"normal limits", input_count, +1, -1, false, Error::violation_unexpected},
    {"highs exceeded", input_count, -1, -2, true, Error::high_violation_missing},
    {"lows exceeded", first_fan_input, +2, +1, true, Error::low_violation_missing},
};

struct Comparator {
    uint8_t reading, high, low;
};
using Comparators = std::array<Comparator, input_count>;

uint8_t mon_limit(uint8_t reading, int16_t percent) {
    return std::clamp<int32_t>(reading + static_cast<long double>(reading * percent) * one_percent, 0, 255);
}

void set_limits(Monitor& chip, const Phase& phase, Comparators& comparators) {
    for (int i = 0; i < phase.inputs; ++i) {
        if (config.ignores(i)) {
            if (&phase == phases)
                kolmu_print(MSG_DETAIL, "Comparator \"%s\" ignored\n", config.comparator_name[i]);
            continue;
        }
        Comparator& comparator = comparators[i];
        comparator.high = mon_limit(comparator.reading, phase.high_steps * config.comp_accuracy);
        chip.write(high_limit_register(i), comparator.high);
        if (!has_low_limit(i)) continue;
        comparator.low = mon_limit(comparator.reading, phase.low_steps * config.comp_accuracy);
        chip.write(low_limit_register(i), comparator.low);
    }
}

uint16_t measure_status(Monitor& chip) {
    chip.measure();
    chip.write(config_register, config_stop);
    const uint8_t low = chip.read(status_low_register);
    return chip.read(status_high_register) << 8 | low;
}

void check_status(Monitor& chip, const Phase& phase, const Comparators& comparators) {
    const uint16_t status = measure_status(chip);
    trace_progress("After %s, status = 0x%04X\n", phase.name, status);
    for (int i = 0; i < phase.inputs; ++i) {
        if (config.ignores(i)) continue;
        const char* name = config.comparator_name[i];
        const auto [reading, high, low] = comparators[i];
        if (((status & input_status_bits[i]) != 0) == phase.violated) {
            trace_progress("Comparator \"%s\": Read 0x%02X, High 0x%02X, Low 0x%02X\n", name, reading, high,
                           low);
        } else {
            chip.result |= report_test_error(phase.error, name, reading, high, low);
        }
    }
}

}  // namespace

TestResult check_comparators() {
    return with_monitor([](Monitor& chip) {
        chip.save(config_register);
        chip.save(divisor_register);
        chip.save(first_limit_register, limit_register_count);
        chip.save(first_mask_register, mask_register_count);  // initialising the chip clears them

        chip.set_divisors(divide_by_8);
        chip.measure();
        Comparators comparators{};
        for (int i = 0; i < input_count; ++i) comparators[i].reading = chip.read(reading_register(i));
        chip.write(config_register, config_initialize);
        chip.set_divisors(divide_by_8);

        for (const Phase& phase : phases) {
            set_limits(chip, phase, comparators);
            check_status(chip, phase, comparators);
        }
    });
}

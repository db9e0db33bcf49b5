// The sensors behind the status bits, their limits and the fan divisors.
#pragma once

#include <array>

#include "common/kolmu.h"
#include "modules/management/asicmon/brumal.h"

struct Limits {
    uint16_t low, high;

    // A pair that adds up to 0 stands for "not set".
    bool is_set() const { return static_cast<uint16_t>(low + high) != 0; }
};

struct AsicSensor {
    const char* label;
    const char* name;  // in the parameters
    uint16_t status_bit;
    bool enabled;
    uint16_t saved_limits = 0;  // the limit registers, while test 10 has changed them
    Limits shown = {};          // in its error message
};

// The measured inputs in their order, then four signals that have a status bit only.
constexpr int sensor_count = 15;
extern AsicSensor asic_sensors[sensor_count];

// `undecided` lasts only until asic_init_sensors has measured the fan.
enum class FanUse : int8_t { undecided = -1, tested = 0, ignored = 1 };
extern FanUse fan_use[adjustable_fan_count];

inline bool fan_is_tested(int fan) { return fan_use[fan] == FanUse::tested; }

// As the temperature's low limit, this makes its status bit follow the high limit alone.
constexpr uint8_t no_hysteresis = 127;

using LimitSet = std::array<Limits, input_count>;

// Initialises the ASIC, chooses the fan divisors and puts limits around the readings, unless the SENSOR_
// parameters give some. Leaves it stopped. False when a parameter is malformed.
bool asic_init_sensors();

// Test 6: programs those limits.
TestResult write_limits();

// What the limit registers hold now. A fan's low limit is 0.
LimitSet read_limits();

// Test 0: records the decode, the fan divisors and the limits.
TestResult write_self_sense_records();

/*
 * Decides which sensors are tested, programs their limits and fan divisors, and records the
 * outcome. asic_init_sensors takes the SENSOR_ parameters first, then sets the divisors, lets the
 * ASIC measure, and derives the limits that were not given from the readings. The order matters: a
 * fan count depends on its divisor, so the divisors must be settled before limits are computed.
 * limit_set carries the limits between these steps and on to write_limits, while fan_use tells the
 * fan tests which fans count.
 */
#include "modules/management/asicmon/sensors.h"

#include <algorithm>

#include "modules/management/asicmon/messages.h"
#include "modules/management/asicmon/parameters.h"
#include "runtime/format.h"
#include "runtime/text.h"

// The first input_count entries must keep the order of the reading and limit registers, voltages
// first and fans last, because the position selects the register. The entries after them have a
// status bit but no reading.
AsicSensor asic_sensors[sensor_count] = {
    {"2.5a voltage", "pos2_5a", input_status_bits[0], true},
    {"2.5b voltage", "pos2_5b", input_status_bits[1], true},
    {"3.3 voltage", "pos3_3", input_status_bits[2], true},
    {"+5 voltage", "pos5", input_status_bits[3], true},
    {"+12 voltage", "pos12", input_status_bits[4], true},
    {"-12 voltage", "neg12", input_status_bits[5], true},
    {"-5 voltage", "neg5", input_status_bits[6], true},
    {"Temperature", "temp", input_status_bits[7], true},
    {"Fan 1", "fan1", input_status_bits[8], true},
    {"Fan 2", "fan2", input_status_bits[9], true},
    {"Fan 3", "fan3", input_status_bits[10], true},
    {"External Temp", "extrn", 0x0020, false},
    {"Chassis Intrusion", "chasis", status_intrusion, false},
    {"POST code FIFO", "fifo", status_fifo_overflow, true},
    {"External SMI", "SMI", 0x4000, false},
};

FanUse fan_use[adjustable_fan_count];

namespace {

// Must match the number of check_fan_divisors in the table of tests.
constexpr uint8_t fan_divide_test = 12;

// Above this a count is too near the counter's end to be trusted.
constexpr uint8_t highest_fan_count = 239;

// An entry that is not set after the parameters have been read is filled in by
// compute_missing_limits.
LimitSet limit_set;

// FANnDIVIDE_BY lists the divisors from code 1 on, and code 0 last.
constexpr uint8_t code_of_choice(uint16_t choice) { return (choice + 1) % 4; }
// The inverse: code 3 is position 2, the "8", and code 0 is position 3, the "1".
constexpr uint16_t choice_of_code(uint8_t code) { return (code + 3) % 4; }

ShortText sensor_key(int input) { return ShortText(param::sensor_limits.key, asic_sensors[input].name); }

// Expects the low limit and then the high one, as in "0x60 0x80". The second scan starts where the
// first stopped, so a single number is refused.
bool take_limits(int input) {
    const char* rest = param_text;
    const auto low = scan_number(rest);
    const auto high = scan_number(rest);
    if (!low || !high) {
        reject_number(sensor_key(input));
        return false;
    }
    limit_set[input] = {static_cast<uint16_t>(*low), static_cast<uint16_t>(*high)};
    // Limits that count as not set also switch the sensor off.
    asic_sensors[input].enabled = limit_set[input].is_set();
    if (input >= first_fan_input) asic_sensors[input].shown = limit_set[input];
    return true;
}

bool read_sensor_params() {
    for (int input = 0; input < input_count; ++input) {
        if (asic_read_param(&param::sensor_limits, asic_sensors[input].name) != ParamError::none)
            return false;
        if (same_text_ignoring_case(param_text, "only")) {
            // Overrides whatever earlier inputs were given, and disables the sensors without a
            // reading too. The loop then ends, so later parameters are not read.
            for (int i = 0; i < sensor_count; ++i) asic_sensors[i].enabled = i == input;
            break;
        }
        // A missing parameter arrives as the empty default and disables the sensor. "auto" leaves
        // it as it is, with its limits to be computed.
        if (param_text[0] == '\0' || same_text_ignoring_case(param_text, "ignore")) {
            asic_sensors[input].enabled = false;
        } else if (!same_text_ignoring_case(param_text, "auto") && !take_limits(input)) {
            return false;
        }
    }
    return true;
}

// Must follow read_sensor_params, whose limits and enabled flags decide the fan's use.
bool set_up_fan(int fan) {
    AsicParam& divide_by = param::fan_divide_by[fan];
    if (!divide_by.read()) return false;
    const int input = first_fan_input + fan;
    // Given limits mean that the fan is expected to be there. Without them adjust_fan decides by
    // the count, unless the sensor is disabled.
    fan_use[fan] = limit_set[input].is_set() ? FanUse::tested : FanUse::undecided;
    if (!asic_sensors[input].enabled) fan_use[fan] = FanUse::ignored;
    asic_debug(2, "Ignore fan %d set to %d\n", fan + 1, static_cast<int>(fan_use[fan]));
    // Self-sense starts from 2 whatever the parameter says, and adjust_fan raises it where needed.
    asic_set_divisor_code(fan, during_self_sense() ? divide_by_2 : code_of_choice(divide_by.value));
    return true;
}

// A fan that overruns the counter even with the slowest clock is not there.
void adjust_fan(int fan) {
    fan_use[fan] = FanUse::tested;
    // A slow fan that would need 400 counts at a divisor of 2 overruns the counter, but needs just
    // 100 at 8.
    if (asic_fan_count(fan) > highest_fan_count) {
        asic_set_divisor_code(fan, divide_by_8);
        asic_wait_for_readings();
        if (asic_fan_count(fan) > highest_fan_count) {
            fan_use[fan] = FanUse::ignored;
            asic_set_divisor_code(fan, divide_by_2);
        }
    }
    // Stores the divisor finally chosen in the parameter, so that record_choice writes that one.
    param::fan_divide_by[fan].value = choice_of_code(asic_divisor_code(fan));
}

void compute_missing_limits(uint16_t percent) {
    uint8_t readings[input_count];
    asic_read_block(reading_register(0), readings);
    for (int input = 0; input < input_count; ++input) {
        Limits& limits = limit_set[input];
        if (limits.is_set()) continue;
        // At 10 percent a reading of 200 gives limits of 180 and 220. For 240 the high limit would
        // be 264 and is held at 255. The division rounds down, so a reading below 10 gets no
        // margin.
        const int margin = percent * readings[input] / 100;
        limits.high = std::min(readings[input] + margin, UINT8_MAX);
        limits.low = input == temperature_input ? no_hysteresis : std::max(readings[input] - margin, 0);
    }
}

void record_fans() {
    constexpr const char* monitored[] = {"NO FANS", "FAN1", "FAN2", "FAN1 & FAN2"};
    // Bit 0 stands for fan 1 and bit 1 for fan 2, which makes the sum the index into monitored:
    // both together give 3.
    const int tested = fan_is_tested(0) | fan_is_tested(1) << 1;
    if (tested == 0) kolmu_drop_test2(fan_divide_test);
    for (int fan = 0; fan < adjustable_fan_count; ++fan) {
        AsicParam& divide_by = param::fan_divide_by[fan];
        // Under NO_INIT nothing has read it yet.
        if (fan_is_tested(fan) && (divide_by.initialized || divide_by.read())) record_choice(divide_by);
    }
    kolmu_write_string(display_file, "BRUMAL", ShortText("PRESENT, monitoring %s", monitored[tested]));
}

}  // namespace

// Leaves the ASIC stopped with its limits written. A false return can leave it half set up, since
// the parameters are read between the steps.
bool asic_init_sensors() {
    if (!read_sensor_params()) return false;
    // Has to come before set_up_fan, because initialising resets the divisors.
    asic_set_bits(config_register, config_initialize);
    for (uint8_t index = 0; index < config_register; ++index) asic_reg_write(index, 0);

    if (!set_up_fan(0) || !set_up_fan(1)) return false;
    asic_reg_write(config_register, config_start);
    // The counts have to be taken at the new divisors before adjust_fan looks at them.
    asic_wait_for_readings();
    for (int fan = 0; fan < adjustable_fan_count; ++fan) {
        // Self-sense judges both fans by their counts, even one that set_up_fan has marked as
        // ignored.
        if (during_self_sense() || fan_use[fan] == FanUse::undecided) adjust_fan(fan);
    }

    if (!param::accuracy.read()) return false;
    compute_missing_limits(param::accuracy.value);
    write_limits();
    asic_clear_bits(config_register, config_start);
    asic_read_status();  // drops what the limits of 0 have tripped
    return true;
}

// One address set-up and then a run of writes: high limit, then low where there is one.
// read_limits walks in the same order, so the two must change together.
TestResult write_limits() {
    asic_auto_increment_from(first_limit_register);
    for (int input = 0; input < input_count; ++input) {
        asic_write_next(limit_set[input].high);
        if (has_low_limit(input)) asic_write_next(limit_set[input].low);
    }
    return test_passed;
}

LimitSet read_limits() {
    asic_auto_increment_from(first_limit_register);
    // Inputs without a low limit keep the 0 from here.
    LimitSet limits{};
    for (int input = 0; input < input_count; ++input) {
        limits[input].high = asic_read_next();
        if (has_low_limit(input)) limits[input].low = asic_read_next();
    }
    return limits;
}

// Writes the limits in the form that take_limits reads back, low before high. record_choice needs
// INIT_DEVICE to have been read by now.
TestResult write_self_sense_records() {
    record_choice(param::init_device);
    record_fans();
    // Taken from the chip, so the records show what it really holds.
    const LimitSet programmed = read_limits();
    for (int input = 0; input < input_count; ++input) {
        const auto [low, high] = programmed[input];
        // Limits of 0 to 0xFF cannot be exceeded, and a high limit of 0 is what an input reading 0
        // gets. Both are recorded as "ignore", which disables the sensor when it is read back.
        const bool useless = !limit_set[input].is_set() || high == 0 || (low == 0 && high == UINT8_MAX);
        kolmu_write_string(selfsense_file, sensor_key(input),
                           useless ? "ignore" : ShortText("0x%x 0x%x", low, high).text());
    }
    return test_passed;
}

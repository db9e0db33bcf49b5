// Test 10: drives every chosen sensor out of its limits and back, and watches the status bits.

#include <string_view>

#include "modules/management/asicmon/messages.h"
#include "modules/management/asicmon/parameters.h"
#include "modules/management/asicmon/sensors.h"
#include "modules/management/asicmon/tests.h"
#include "runtime/random.h"
#include "runtime/text.h"

namespace {

// Colder than any room, and faster than any fan.
constexpr uint8_t impossible_limit = 3;

// A sensor without limits has the start of the FIFO saved in their place.
uint8_t limit_register(int sensor) { return sensor < input_count ? high_limit_register(sensor) : post_ram; }

// Disables, for the rest of the run, the sensors that are not named. Returns the others' status bits.
uint16_t choose_sensors(std::string_view names) {
    // The bits gathered here decide what the later waits look at. An empty list leaves the mask at
    // 0.
    uint16_t mask = 0;
    asic_debug(0, "Testing: ");
    for (AsicSensor& sensor : asic_sensors) {
        // A plain substring search, so the separators in the list do not matter. A sensor that was
        // disabled earlier stays so even when it is named.
        if (names.find(sensor.name) == std::string_view::npos) sensor.enabled = false;
        if (!sensor.enabled) continue;
        mask |= sensor.status_bit;
        asic_debug(0, "%s ", sensor.name);
    }
    asic_debug(0, "\n");
    return mask;
}

StatusWait wait_for_clear_status(uint16_t mask) {
    kolmu_print(MSG_PROGRESS, "Waiting for status register to clear (mask: %x)\n", mask);
    return asic_wait_status(false, mask);
}

TestResult report_first_out_of_limits(uint16_t stubborn_bits) {
    // Nothing but a match ends this loop, so stubborn_bits must hold the bit of a sensor in the
    // table. With several bits stuck, the first in table order is reported.
    int i = 0;
    while (!(asic_sensors[i].status_bit & stubborn_bits)) ++i;
    return report_test_error(Error::status_set, asic_sensors[i].label, asic_reg_read(reading_register(i)),
                             has_low_limit(i) ? asic_reg_read(low_limit_register(i)) : 0,
                             asic_reg_read(high_limit_register(i)));
}

// Saves the old limits before it changes anything, because undo_and_judge writes them back. What
// goes into shown is kept for the error message.
void asic_force_violation(int index) {
    AsicSensor& sensor = asic_sensors[index];
    sensor.saved_limits = asic_read_word(limit_register(index));
    if (index < voltage_count) {
        // The low limit stays and the high one drops to just above it. With a low limit of 0x60
        // the high becomes 0x61, so a normal reading of 0x70 is out of range.
        const uint8_t just_above_low = asic_reg_read(low_limit_register(index)) + 1;
        sensor.shown = {just_above_low, just_above_low};
    } else if (index == temperature_input) {
        sensor.shown = {no_hysteresis, impossible_limit};
    } else if (index < input_count) {
        sensor.shown = {0, impossible_limit};
    } else if (sensor.status_bit == status_fifo_overflow) {
        // As many codes as check_fifo writes to make the FIFO overflow.
        for (int i = 0; i < ram_size; ++i) asic_post_write(random_number());
    }
    if (index < input_count) asic_reg_write(limit_register(index), sensor.shown.high);
}

TestResult undo_and_judge(int index, uint16_t status) {
    const AsicSensor& sensor = asic_sensors[index];
    const bool tripped = status & sensor.status_bit;
    // A disabled sensor was not violated, so it has nothing to put back, but its bit must not have
    // followed the others.
    if (!sensor.enabled) return tripped ? report_test_error(Error::cross_talk, sensor.label) : test_passed;
    // Comes before the verdict, so that a sensor that fails gets its limits back too.
    asic_write_word(limit_register(index), sensor.saved_limits);
    if (tripped) return test_passed;
    return report_test_error(Error::status_not_set, sensor.label, asic_reg_read(reading_register(index)),
                             sensor.shown.low, sensor.shown.high, index);
}

TestResult violate_limits(uint16_t mask) {
    for (int i = 0; i < sensor_count; ++i) {
        if (asic_sensors[i].enabled) asic_force_violation(i);
    }
    kolmu_print(MSG_PROGRESS, "Waiting for status register to set (mask: %x)    \n", mask);
    uint16_t status = asic_wait_status(true, mask).status;
    asic_debug(0, "mask: %x, status: %x\n", mask, status);
    const bool cover_on = param::cover.value;
    // With the cover off the intrusion bit may rightly be set. The chassis sensor is disabled, so
    // undo_and_judge would call that cross talk.
    if (!cover_on) status &= ~status_intrusion;

    TestResult result = test_passed;
    // Goes on after a failure, since the limits of the remaining sensors still have to be
    // restored.
    for (int i = 0; i < sensor_count; ++i) result |= undo_and_judge(i, status);
    return result;
}

}  // namespace

TestResult check_sensor_limits() {
    if (!param::sensors.read()) return test_failed;
    // Must run before COVER is read, which overwrites param_text.
    const uint16_t mask = choose_sensors(param_text);
    if (!param::cover.read()) return test_failed;
    asic_set_bits(chassis_clear_register, chassis_clear);
    const StatusWait before = wait_for_clear_status(mask);
    // A bit that is set already would prove nothing later, so the test ends before any limit is
    // changed.
    if (before.stubborn_bits != 0) return report_first_out_of_limits(before.stubborn_bits);

    const TestResult result = violate_limits(mask);
    const StatusWait after = wait_for_clear_status(mask);
    // A status that stays set replaces the result; failures of single sensors have been reported
    // by then.
    return after.stubborn_bits == 0 ? result : report_test_error(Error::status_not_cleared, after.status);
}

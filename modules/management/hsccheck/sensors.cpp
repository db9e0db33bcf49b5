#include "modules/management/hsccheck/sensors.h"

#include "common/parameters.h"
#include "modules/management/bmc/commands.h"
#include "modules/management/hot_swap/checks.h"
#include "modules/management/hsccheck/hsc.h"
#include "modules/management/hsccheck/messages.h"
#include "runtime/clock.h"
#include "runtime/format.h"

namespace {

constexpr uint16_t event_wait_ms = 5000;
constexpr uint16_t event_poll_pause_ms = 100;
constexpr uint8_t event_bits = 0x0F;
constexpr uint8_t events_disabled = 0x00;

struct SensorKind {
    const char* list_key;
    // For the reading test. A fan cannot turn too fast: it has no upper key.
    const char* reading_mask_key;
    const char* lower_key;
    const char* upper_key;
    const char* reading_name;
    const char* error_name;
    // For the event test.
    const char* event_mask_key;
    const char* event_name;
};

constexpr SensorKind pulse = {"scsi_pulse_sensor_%02d",
                              "SCSI_PULSE_SENSOR_MASK",
                              lower_pulse_key,
                              nullptr,
                              "voltage",
                              "FAN PULSE",
                              "PULSE_SENSOR_MASK",
                              "pulse"};
constexpr SensorKind temperature = {
    "scsi_temp_sensor_%02d", "SCSI_TEMP_SENSOR_MASK", lower_temperature_key, upper_temperature_key,
    "temperature",           "TEMPERATURE",           "TEMP_SENSOR_MASK",    "temperature"};

// By ThresholdSelector.
constexpr struct {
    uint8_t forced_value;
    uint8_t event_bit;
    HscError no_event;
} threshold_events[] = {
    {0x01, 0x01, HscError::no_upper_fatal_event},
    {0x01, 0x04, HscError::no_upper_warning_event},
    {0xFF, 0x02, HscError::no_lower_fatal_event},
    {0xFF, 0x08, HscError::no_lower_warning_event},
};

struct SavedSensor {
    uint8_t sensor;
    ThresholdSelector selector;
    uint8_t threshold;
    uint8_t event_enable;
    uint8_t bmc_event_byte;
};
std::optional<SavedSensor> saved;

struct SensorList {
    uint16_t sensors[20];
    int count = 0;

    explicit SensorList(const SensorKind& kind) {
        while (count < std::ssize(sensors) &&
               kolmu_param_int(ShortText(kind.list_key, count), sensors[count]))
            ++count;
    }

    // Calls `check` with the position from 1 and the sensor, for those in the mask, until it fails.
    template <typename Check>
    TestResult check_each(const char* mask_key, Check check) const {
        const uint16_t mask = param_int_or(mask_key, 0xFFFF);
        for (int i = 0; i < count; ++i) {
            if (mask >> i & 1 && check(i + 1, sensors[i]) != test_passed) return test_failed;
        }
        return test_passed;
    }
};

TestResult check_readings(const SensorKind& kind) {
    const SensorList list(kind);
    if (list.count == 0) return test_passed;
    uint16_t lower, upper = 0xFF;
    if (!require_int(kind.lower_key, lower) || (kind.upper_key && !require_int(kind.upper_key, upper)))
        return test_failed;
    return list.check_each(kind.reading_mask_key, [&](int position, uint8_t sensor) {
        trace("Testing %s sensor %d boundary  ... ", kind.reading_name, position);
        const std::optional<uint8_t> reading = hsc_ask(hsc_read_sensor, {sensor});
        if (!reading) return test_failed;
        if (const bool low = *reading < lower; low || *reading > upper) {
            return report_test_error(HscError::bad_sensor_reading, kind.error_name, sensor, *reading,
                                     low ? "Lower Threshold" : "Upper Threshold", low ? lower : upper);
        }
        trace("Passed\n");
        return test_passed;
    });
}

// The Drubo road has no BMC to keep quiet.
bool tell_bmc(uint8_t command, Bytes data = {}) {
    if (use_drubo() || bmc_command(command, data)) return true;
    report_test_error(HscError::bmc_command_failed, command, BMC_REQ_ADDR, test_failed);
    return false;
}

bool set_bmc_event_byte(uint8_t value) { return tell_bmc(bmc_write_event_byte, {&value, 1}); }

bool save_sensor(uint8_t sensor, ThresholdSelector selector) {
    const std::optional<uint8_t> threshold = hsc_ask(hsc_get_threshold, {sensor, selector});
    if (!threshold || !tell_bmc(bmc_read_event_byte)) return false;
    const uint8_t bmc_event_byte = bmc_reply_data[0];
    if (!hsc_send_command(hsc_rearm, {sensor, 0})) return false;
    const std::optional<uint8_t> event_enable = hsc_ask(hsc_get_event_enable, {sensor});
    if (event_enable) saved = {sensor, selector, *threshold, *event_enable, bmc_event_byte};
    return event_enable.has_value();
}

// Each part is tried, whatever became of the one before.
bool put_sensor_back() {
    bool restored = hsc_send_command(hsc_set_threshold, {saved->sensor, saved->selector, saved->threshold});
    restored &= hsc_send_command(hsc_set_event_enable, {saved->sensor, saved->event_enable});
    return set_bmc_event_byte(saved->bmc_event_byte) && restored;
}

bool reads_back(std::optional<uint8_t> actual, uint8_t expected, HscError error) {
    if (actual && *actual != expected) report_test_error(error, expected, *actual);
    return actual == expected;
}

// So that the system does not take our event for a real one.
bool silence_events(uint8_t sensor) {
    return set_bmc_event_byte(saved->bmc_event_byte & bmc_event_bits_kept) &&
           hsc_send_command(hsc_set_event_enable, {sensor, events_disabled}) &&
           reads_back(hsc_ask(hsc_get_event_enable, {sensor}), events_disabled,
                      HscError::event_enable_not_set);
}

bool force_threshold(uint8_t sensor, ThresholdSelector selector, uint8_t value) {
    return hsc_send_command(hsc_set_threshold, {sensor, selector, value}) &&
           reads_back(hsc_ask(hsc_get_threshold, {sensor, selector}), value, HscError::threshold_not_set);
}

// False when a message failed. `flags` are those last read.
bool wait_for_event(uint8_t sensor, uint8_t event_bit, uint8_t& flags) {
    for (const Deadline deadline(event_wait_ms);; wait_ms(pause_within(event_poll_pause_ms, deadline))) {
        if (!hsc_send_command(hsc_get_event_status, {sensor})) return false;
        flags = bmc_reply_data[0];
        if (flags & event_bit || deadline.passed()) return true;
    }
}

TestResult hsc_threshold_event(uint8_t sensor, ThresholdSelector selector) {
    const auto& event = threshold_events[selector];
    if (!save_sensor(sensor, selector) || !silence_events(sensor) ||
        !force_threshold(sensor, selector, event.forced_value))
        return test_failed;
    uint8_t flags = 0;
    bool delivered = wait_for_event(sensor, event.event_bit, flags);
    delivered &= put_sensor_back();
    if (delivered) saved.reset();
    if (flags & event.event_bit) return passed_if(delivered);
    return report_test_error(event.no_event, sensor, flags & event_bits);
}

TestResult check_events(const SensorKind& kind, std::initializer_list<ThresholdSelector> selectors) {
    const SensorList list(kind);
    if (list.count == 0)
        return report_test_error(Error::missing_parameter, ShortText(kind.list_key, 0).text());
    return list.check_each(kind.event_mask_key, [&](int position, uint8_t sensor) {
        kolmu_print(MSG_DETAIL, "Testing %s sensor number %d ... ", kind.event_name, position);
        for (const ThresholdSelector selector : selectors) {
            if (hsc_threshold_event(sensor, selector) != test_passed) return test_failed;
        }
        kolmu_print(MSG_DETAIL, "Passed\n");
        return test_passed;
    });
}

}  // namespace

TestResult check_sensor_readings() {
    return check_readings(pulse) == test_passed ? check_readings(temperature) : test_failed;
}

TestResult check_pulse_events() { return check_events(pulse, {lower_fatal}); }
TestResult check_temperature_events() { return check_events(temperature, {upper_fatal, upper_warning}); }

void restore_threshold() {
    if (!saved) return;
    kolmu_print(MSG_DETAIL, "Restoring Sensor Threshold...\n");
    hsc_send_command(hsc_get_event_status, {saved->sensor});
    put_sensor_back();
    saved.reset();
}

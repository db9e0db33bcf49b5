#include "modules/management/pbccheck/threshold_events.h"

#include "common/parameters.h"
#include "modules/management/bmc/commands.h"
#include "modules/management/board_controller/records.h"
#include "modules/management/pbccheck/messages.h"
#include "modules/management/pbccheck/pbc.h"

namespace {

constexpr uint16_t step_ticks = 2;
constexpr uint16_t ticks_per_second = 18;
constexpr int event_wait_seconds = 6;
constexpr int most_old_events = 4;
constexpr uint8_t events_enabled = 0x01;

// The places in an event message.
constexpr size_t event_sensor = 7;
constexpr size_t event_threshold = 8;

enum class Outcome : uint8_t { arrived, missing, failed };

SavedSetting saved_lower, saved_upper, saved_event_byte;
std::optional<uint8_t> saved_bmc_byte;

bool fail_at_bmc(uint8_t command) {
    report_message_failure(BmcResult::send_failed, BMC_REQ_ADDR, command);
    return false;
}

bool read_bmc_byte() { return bmc_command(bmc_read_event_byte); }

bool write_bmc_byte(uint8_t value) {
    return bmc_command(bmc_write_event_byte, bytes_of(value)) || fail_at_bmc(bmc_write_event_byte);
}

bool fail_at_pbc(const Reading& reading) {
    reading.report();
    return false;
}

// Sets a threshold to where no reading crosses it.
bool open_threshold(uint8_t sensor, Threshold type, SavedSetting& saved, uint16_t delay) {
    const Reading original = pbc_read_threshold(sensor, type);
    if (!original.good()) return fail_at_pbc(original);
    const uint8_t selector[] = {sensor, type};
    saved.keep(write_threshold, selector, original.value);
    kolmu_delay(delay);
    if (pbc_write_threshold(sensor, type, type == lower_fatal ? 0x00 : 0xFF) != test_passed) return false;
    kolmu_delay(delay);
    return true;
}

bool make_bmc_keep_events() {
    if (!read_bmc_byte()) return fail_at_bmc(bmc_read_event_byte);
    saved_bmc_byte = bmc_reply_data[0];
    const uint8_t value = *saved_bmc_byte & bmc_event_bits_kept;
    kolmu_delay(step_ticks);
    if (!write_bmc_byte(value)) return false;
    kolmu_delay(step_ticks);
    if (!read_bmc_byte() || bmc_reply_data[0] != value) return fail_at_bmc(bmc_write_event_byte);
    kolmu_delay(step_ticks);
    return true;
}

bool enable_events() {
    const Reading original = ask(read_event_byte);
    if (!original.good()) return fail_at_pbc(original);
    saved_event_byte.keep(write_event_byte, {}, original.value);
    kolmu_delay(step_ticks);
    if (tell(write_event_byte, bytes_of(events_enabled)) != test_passed) return false;
    kolmu_delay(step_ticks);
    const Reading read_back = ask(read_event_byte);
    if (!read_back.good() || read_back.value != events_enabled) return fail_at_pbc(read_back);
    kolmu_delay(step_ticks);
    return true;
}

void drop_old_events() {
    SmicMessage event;
    for (int reads = 0; reads < most_old_events; ++reads) {
        if (!smic_read_message(SmicStream::smm, event)) return;
    }
}

bool event_arrives(uint8_t sensor, Threshold type) {
    SmicMessage event;
    for (int seconds = 0; seconds < event_wait_seconds; ++seconds) {
        kolmu_delay(ticks_per_second);
        if (!smic_read_message(SmicStream::smm, event)) continue;
        return event.length > event_threshold && event.bytes[event_sensor] == sensor &&
               event.bytes[event_threshold] == type;
    }
    return false;
}

bool put_back_bmc_byte() {
    if (!saved_bmc_byte) return true;
    kolmu_delay(step_ticks);
    if (!write_bmc_byte(*saved_bmc_byte)) return false;
    saved_bmc_byte.reset();
    return true;
}

// The thresholds go back first, so that no event is pending when the BMC acts on events again.
constexpr SavedSetting* saved_settings[] = {&saved_lower, &saved_upper, &saved_event_byte};

Outcome pbc_threshold_event(uint8_t sensor, Threshold type) {
    const uint16_t delay = param_int_or("PBC_SENSOR_DELAY", 12, Radix::decimal);
    if (!open_threshold(sensor, lower_fatal, saved_lower, delay) ||
        !open_threshold(sensor, upper_fatal, saved_upper, delay) || !make_bmc_keep_events() ||
        !enable_events()) {
        return Outcome::failed;
    }
    drop_old_events();
    if (pbc_write_threshold(sensor, type, type == upper_fatal ? 0x01 : 0xFF) != test_passed)
        return Outcome::failed;
    const bool arrived = event_arrives(sensor, type);
    for (SavedSetting* setting : saved_settings) {
        if (setting->put_back() != test_passed) return Outcome::failed;
    }
    if (!put_back_bmc_byte()) return Outcome::failed;
    return arrived ? Outcome::arrived : Outcome::missing;
}

TestResult check_threshold(uint8_t sensor, Threshold type) {
    kolmu_print(MSG_DETAIL, "Testing Sensor %s Fatal Threshold ... ",
                type == upper_fatal ? "Upper" : "Lower");
    for (Try attempt;;) {
        const Outcome outcome = pbc_threshold_event(sensor, type);
        if (outcome == Outcome::arrived) break;
        if (outcome == Outcome::failed || !attempt.next())
            return report_test_error(Error::no_event, sensor, type);
    }
    kolmu_print(MSG_DETAIL, "Passed\n");
    return test_passed;
}

}  // namespace

TestResult check_threshold_events() {
    SensorList list;
    if (!list.read("PBC_ANALOG_SENSOR")) return test_failed;
    if (!list.enabled(0)) return test_passed;
    if (check_threshold(list.sensors[0], upper_fatal) != test_passed) return test_failed;
    return check_threshold(list.sensors[0], lower_fatal);
}

void restore_event_settings() {
    for (SavedSetting* setting : saved_settings) setting->restore();
    put_back_bmc_byte();
    saved_bmc_byte.reset();
}

// pbccheck: tests the processor board controller through the BMC.

#include "modules/management/board_controller/records.h"
#include "modules/management/board_controller/shared_tests.h"
#include "modules/management/pbccheck/messages.h"
#include "modules/management/pbccheck/pbc.h"
#include "modules/management/pbccheck/self_sense.h"
#include "modules/management/pbccheck/threshold_events.h"
#include "runtime/format.h"

namespace {

constexpr WritableByte cpu_status_byte = {
    read_cpu_status, write_cpu_status, {0x00, 0xFF}, Error::cpu_status_mismatch, 0, 3, 3};
constexpr WritableByte sensor_event_byte = {
    read_event_byte, write_event_byte, {0x00, 0x01}, Error::event_byte_mismatch, 4, 3, 3};

constexpr uint16_t digital_sensor_ticks = 6;
constexpr uint8_t final_cpu_status = 0x40;

TestResult check_dimms() {
    bool expected[dimm_sockets];
    uint16_t sensors[dimm_sockets];
    for (int socket = 0; socket < dimm_sockets; ++socket) {
        if (!require_presence(ShortText("PBC_DIMM_%02d_PRESENT", socket), expected[socket]))
            return test_failed;
    }
    for (int socket = 0; socket < dimm_sockets; ++socket) {
        if (!require_int(ShortText("PBC_DIMM_%02d_ADDRESS", socket), sensors[socket])) return test_failed;
    }
    for (int socket = 0; socket < dimm_sockets; ++socket) {
        const Reading reading = pbc_read_sensor(sensors[socket]);
        if (!reading.good()) return reading.report();
        const bool fitted = reading.value & dimm_fitted;
        if (fitted != expected[socket]) {
            return report_test_error(fitted ? Error::dimm_unexpected : Error::dimm_missing, socket);
        }
    }
    return test_passed;
}

TestResult check_digital_sensor(uint8_t sensor) {
    return retry([=](Try attempt) {
        const Reading reading = pbc_read_sensor(sensor);
        kolmu_delay(digital_sensor_ticks);
        if (!reading.good()) return attempt.fail(reading);
        return reading.value == 0 ? test_passed
                                  : attempt.fail(Error::digital_sensor_set, sensor, reading.value);
    });
}

TestResult check_digital_sensors() {
    SensorList list;
    if (!list.read("PBC_DIGITAL_SENSOR")) return test_failed;
    for (int i = 0; i < list.count; ++i) {
        if (!list.enabled(i)) continue;
        kolmu_print(MSG_DETAIL, "Testing digital sensor %d ... ", i + 1);
        if (check_digital_sensor(list.sensors[i]) != test_passed) return test_failed;
        kolmu_print(MSG_DETAIL, "Passed\n");
    }
    return test_passed;
}

// A reading on a limit has crossed it.
TestResult check_between(uint8_t sensor, uint16_t lower, uint16_t upper) {
    return retry([=](Try attempt) {
        const Reading reading = pbc_read_sensor(sensor);
        if (!reading.good()) return attempt.fail(reading);
        if (reading.value > lower && reading.value < upper) return test_passed;
        return attempt.fail(Error::sensor_out_of_range, sensor, reading.value,
                            reading.value <= lower ? lower : upper);
    });
}

// The package must give limits for the voltages too, but the controller's own thresholds decide.
TestResult check_voltage(uint8_t sensor, uint16_t, uint16_t) {
    const Reading upper = pbc_read_threshold(sensor, upper_fatal);
    if (!upper.good()) return upper.report();
    const Reading lower = pbc_read_threshold(sensor, lower_fatal);
    if (!lower.good()) return lower.report();
    return check_between(sensor, lower.value, upper.value);
}

TestResult check_sensor_group(const char* key_name, const char* kind, decltype(check_between) check) {
    SensorList list;
    uint16_t lower, upper;
    if (!list.read(ShortText("PBC_%s_SENSOR", key_name)) ||
        !require_int(ShortText("PBC_LOWER_%s_THRESHOLD", key_name), lower) ||
        !require_int(ShortText("PBC_UPPER_%s_THRESHOLD", key_name), upper)) {
        return test_failed;
    }
    for (int i = 0; i < list.count; ++i) {
        if (!list.enabled(i)) continue;
        trace("Testing %s sensor %d boundary  ... ", kind, i + 1);
        if (check(list.sensors[i], lower, upper) != test_passed) return test_failed;
        trace("Passed\n");
    }
    return test_passed;
}

TestResult check_boundaries() {
    if (check_sensor_group("ANALOG", "voltage", check_voltage) != test_passed) return test_failed;
    return check_sensor_group("TEMP", "temperature", check_between);
}

constexpr Test tests[] = {
    {0, pbc_self_sense},
    {1, check_id},
    {2, check_chip_revision},
    {3, check_firmware_revision},
    {4, check_warm_reset},
    {5, check_cold_reset},
    {6, check_test_mode},
    {7, [] { return eeprom_test_cells(PBC_ADDR, "PBC_EEPROM_START", "PBC_EEPROM_END"); }},
    {8, check_dimms},
    {9, check_digital_sensors},
    {10, check_boundaries},
    {11, [] { return check_writable_byte(cpu_status_byte); }},
    {12, [] { return check_writable_byte(sensor_event_byte); }},
    {13, check_threshold_events},
    {14, [] { return tell(write_cpu_status, bytes_of(final_cpu_status)); }},
};

void pbc_cleanup(uint16_t status) {
    controller_cleanup(status);
    restore_event_settings();
}

}  // namespace

int main() { return run_controller_tests(tests, pbc_cleanup); }

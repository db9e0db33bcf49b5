// psccheck: tests the power share controller through the BMC.

#include "modules/management/board_controller/records.h"
#include "modules/management/board_controller/shared_tests.h"
#include "modules/management/controller/identity.h"
#include "modules/management/psccheck/messages.h"
#include "modules/management/psccheck/psc.h"
#include "runtime/format.h"

namespace {

// The one board whose sensor numbers we know.
constexpr struct {
    const char* code = "QR7";
    uint8_t analog[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
    uint8_t digital[1] = {0x0C};
} board_table;

// After a cold reset the voltage readings take three seconds to settle.
constexpr uint16_t voltage_reset_ticks = 54;

constexpr char supply_key_format[] = "psc_supply_%02d_present";

constexpr AllowedListCheck rom_checksum_lists = {
    {"psc_checksum_allowed_%02d", "psc_checksum_not_allowed_%02d"},
    BoardError::both_lists,
    Error::checksum_not_allowed,
    Error::checksum_not_listed,
    " = %04XH\n",
};

constexpr WritableByte sensor_event_byte = {
    read_event_byte, write_event_byte, {0x80, 0x00}, Error::event_byte_mismatch, 0, 4, 0};

void record_analog_sensor(int index, uint8_t sensor) {
    record_number(ShortText("psc_analog_sensor_%02d", index), sensor);
    const Reading reading = psc_read_sensor(sensor);
    if (!reading.good()) return;
    // 30 % of a small reading would leave no room for noise.
    record_number(ShortText("psc_lower_analog_%02d_threshold", index),
                  lower_limit(reading.value < 5 ? 0 : reading.value));
    record_number(ShortText("psc_upper_analog_%02d_threshold", index),
                  upper_limit(reading.value < 21 ? 32 : reading.value));
}

TestResult psc_self_sense() {
    if (!sense_bmc() || !sense_controller()) return test_failed;
    if (!board_has_code(board_table.code)) return test_passed;
    for (size_t i = 0; i < std::size(board_table.analog); ++i) record_analog_sensor(i, board_table.analog[i]);
    record_sensors("psc_digital_sensor_%02d", board_table.digital);
    const Reading status = ask(read_supply_status);
    for (int supply = 0; status.good() && supply < supply_count; ++supply) {
        record_presence(ShortText(supply_key_format, supply), supply_present(status.value, supply));
    }
    if (ask(read_rom_checksum, {}, 2).good())
        record_number("psc_checksum_allowed_00", word_low_first(bmc_reply_data));
    return test_passed;
}

TestResult try_self_test(Try attempt) {
    const Reading status = ask(self_test);
    if (!status.good()) return attempt.fail(status);
    return self_test_good(status.value) ? test_passed
                                        : attempt.fail(BoardError::self_test_failed, status.value);
}

TestResult check_rom_checksum() {
    const Reading reply = ask(read_rom_checksum, {}, 2);
    return reply.good() ? check_allowed_lists(rom_checksum_lists, word_low_first(bmc_reply_data))
                        : reply.report();
}

const char* presence_text(bool present) { return present ? "PRESENT" : "NOT PRESENT"; }

TestResult try_supplies(Try attempt, std::span<const bool> expected) {
    const Reading status = ask(read_supply_status);
    if (!status.good()) return attempt.fail(status);
    for (int supply = 0; supply < supply_count; ++supply) {
        const bool present = supply_present(status.value, supply);
        if (present != expected[supply]) {
            return attempt.fail(Error::wrong_supply_presence, supply, presence_text(!present),
                                presence_text(present));
        }
        if (present && supply_faulty(status.value, supply)) return attempt.fail(Error::supply_fault, supply);
    }
    return test_passed;
}

TestResult check_supplies() {
    bool expected[supply_count];
    for (int supply = 0; supply < supply_count; ++supply) {
        if (!require_presence(ShortText(supply_key_format, supply), expected[supply])) return test_failed;
    }
    return retry([&](Try attempt) { return try_supplies(attempt, expected); },
                 {.reset_ticks = 18, .pause_ticks = 8});
}

// A reading on a limit passes.
TestResult check_voltage(uint8_t sensor, uint16_t lower, uint16_t upper) {
    return retry([=](Try attempt) {
        const Reading reading = psc_read_sensor(sensor);
        if (reading.good() && reading.value >= lower && reading.value <= upper) return test_passed;
        reset_and_wait(voltage_reset_ticks);
        if (!reading.good()) return attempt.fail(reading);
        if (reading.value < lower) return attempt.fail(Error::below_threshold, sensor, reading.value, lower);
        return attempt.fail(Error::above_threshold, sensor, reading.value, upper);
    });
}

TestResult check_voltages() {
    SensorList list;
    if (!list.read("PSC_ANALOG_SENSOR")) return test_failed;
    for (int i = 0; i < list.count; ++i) {
        uint16_t lower, upper;
        if (!require_int(ShortText("PSC_LOWER_ANALOG_%02d_THRESHOLD", i), lower) ||
            !require_int(ShortText("PSC_UPPER_ANALOG_%02d_THRESHOLD", i), upper)) {
            return test_failed;
        }
        if (!list.enabled(i)) continue;
        kolmu_print(MSG_DETAIL, "Testing analog sensor %d boundary  ... ", i + 1);
        if (check_voltage(list.sensors[i], lower, upper) != test_passed) return test_failed;
        kolmu_print(MSG_DETAIL, "Passed\n");
    }
    return test_passed;
}

TestResult check_event_byte() {
    uint16_t sensor;
    if (!require_int("PSC_DIGITAL_SENSOR_00", sensor)) return test_failed;
    return check_writable_byte(sensor_event_byte, sensor);
}

constexpr Test tests[] = {
    {0, psc_self_sense},
    {1, check_id},
    {2, check_chip_revision},
    {3, check_firmware_revision},
    {4, check_warm_reset},
    {5, check_cold_reset},
    {6, check_test_mode},
    {7, [] { return retry(try_self_test, psc_recovery); }},
    {8, [] { return eeprom_test_cells(PSC_ADDR, "PSC_EEPROM_START", "PSC_EEPROM_END"); }},
    {9, check_rom_checksum},
    {10, check_supplies},
    {11, check_voltages},
    {12, check_event_byte},
};

}  // namespace

int main() { return run_controller_tests(tests, controller_cleanup); }

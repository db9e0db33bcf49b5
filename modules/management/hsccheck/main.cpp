// hsccheck: tests the hot-swap controller of a SCSI backplane, through the BMC or the Drubo card.

#include "common/parameters.h"
#include "modules/management/bmc/eeprom.h"
#include "modules/management/controller/led_rounds.h"
#include "modules/management/hot_swap/checks.h"
#include "modules/management/hsccheck/firmware.h"
#include "modules/management/hsccheck/hsc.h"
#include "modules/management/hsccheck/messages.h"
#include "modules/management/hsccheck/self_sense.h"
#include "modules/management/hsccheck/sensors.h"
#include "modules/management/pcf8584/timer_tick.h"
#include "runtime/clock.h"
#include "runtime/format.h"

namespace {

constexpr uint16_t supply_settle_ms = 1000;
constexpr uint8_t first_slot_sensor = 3;

bool hsc_random;
bool mfg_mode_on;
bool leds_dirty;

TestResult self_test() {
    const std::optional<uint8_t> status = hsc_ask(hsc_self_test);
    return status ? judge_self_test(*status, Error::self_test_failed) : test_failed;
}

TestResult manufacturing_mode() {
    mfg_mode_on = true;
    if (!hsc_send_command(hsc_manufacturing_mode) || cold_reset() != test_passed) return test_failed;
    mfg_mode_on = false;
    return test_passed;
}

template <const IdentityCheck& check>
TestResult check_list() {
    return check_identity(check, hsc_read_device_id);
}

TestResult check_scsi_ids() {
    if (!hsc_send_command(hsc_get_scsi_ids)) return test_failed;
    uint16_t expected[hsc_slot_count];
    for (int i = 0; i < hsc_slot_count; ++i) {
        if (!require_int(ShortText("scsi_id_%02d", i + 1), expected[i])) return test_failed;
    }
    for (int i = 0; i < hsc_slot_count; ++i) {
        if (judge_scsi_id(hsc_addr, i + 1, expected[i], bmc_reply_data[i]) != test_passed) return test_failed;
    }
    return test_passed;
}

const char* supply_text(uint8_t status) {
    switch (status) {
        case supply_on: return "Present, Operational, and ON";
        case supply_off: return "Present, No Faults, and OFF";
        case supply_fault_on: return "Supply Fault, Commanded ON";
        case supply_fault_off: return "Supply Fault, Commanded OFF";
        case supply_absent: return "Supply Not Present";
        case supply_present: return "Supply Present";
        default: return "Status Unknown";
    }
}

TestResult check_supplies() {
    wait_ms(supply_settle_ms);
    if (!hsc_send_command(hsc_get_supplies)) return test_failed;
    for (int i = 0; i < supply_count; ++i) {
        const uint8_t actual = bmc_reply_data[i];
        uint8_t expected;
        if (!require_supply_status(i, expected)) return test_failed;
        trace("Supply %d\tActual: %02Xh\tExpected: %02Xh\n", i, actual, expected);
        if (judge_supply(i, expected, actual, supply_text(actual)) != test_passed) return test_failed;
    }
    return test_passed;
}

TestResult check_configuration() {
    return hsc_send_command(hsc_get_counts) ? check_counts(bmc_reply_data) : test_failed;
}

// The slot's status and its presence sensor must both agree with the package.
TestResult check_drive(uint8_t slot) {
    const std::optional<bool> present = hsc_drive_present(slot);
    bool expected;
    if (!present || !require_yes_no(ShortText("scsi_drive%01d_present", slot), expected)) return test_failed;
    if (judge_drive('_', slot, expected, *present) != test_passed) return test_failed;

    const uint8_t sensor = first_slot_sensor + slot - 1;
    const std::optional<uint8_t> reading = hsc_ask(hsc_read_sensor, {sensor});
    if (!reading || *reading == expected) return passed_if(reading.has_value());
    return report_test_error(HscError::bad_sensor_reading, "Drive Present", sensor, *reading, "Expected",
                             expected);
}

TestResult check_drives() {
    for (int slot = 1; slot <= hsc_slot_count; ++slot) {
        if (check_drive(slot) != test_passed) return test_failed;
    }
    return test_passed;
}

bool set_fault_leds(bool on) {
    if (on) leds_dirty = true;
    if (!hsc_send_command(hsc_set_fault_leds, {on ? all_fault_leds : no_fault_leds})) return false;
    leds_dirty = on;
    return true;
}

TestResult check_fault_leds() {
    char question[80];
    if (!require_text("SCSI_FAULT_QUESTION", question)) return test_failed;
    const bool seen = run_led_rounds(
        hsc_random, [&](bool on) { return set_fault_leds(on) && ask_yes_no(question, on) == test_passed; });
    return passed_if(set_fault_leds(false) && seen);
}

TestResult check_eeprom() { return eeprom_test_cells(hsc_addr, "EEPROM_START", "EEPROM_END"); }

constexpr Test tests[] = {
    {0, self_sense},
    {1, cold_reset},
    {2, warm_reset},
    {3, self_test},
    {4, manufacturing_mode},
    {5, check_list<hs_id_check>},
    {6, check_list<hs_firmware_check>},
    {7, check_list<hs_revision_check>},
    {8, check_scsi_ids},
    {9, check_supplies},
    {10, check_configuration},
    {11, check_drives},
    {12, check_fault_leds},
    {13, check_eeprom},
    {firmware_checksum_test, check_firmware_checksum},
    {15, check_sensor_readings},
    {16, check_pulse_events},
    {17, check_temperature_events},
};

void hsc_cleanup(uint16_t) {
    restore_firmware_mode();
    if (mfg_mode_on) {
        kolmu_print(MSG_DETAIL, "Exiting Manufacturing Mode...\n");
        cold_reset();
        mfg_mode_on = false;
    }
    if (eeprom_dirty()) {
        kolmu_print(MSG_DETAIL, "Restoring EEPROM Value...\n");
        eeprom_restore(2);
    }
    if (leds_dirty) {
        kolmu_print(MSG_DETAIL, "Restoring Fault LEDs...\n");
        if (!set_fault_leds(false)) hsc_send_command(hsc_set_fault_leds, {no_fault_leds});
    }
    restore_threshold();
}

}  // namespace

int main() {
    timer_start();
    kolmu_register(hsc_cleanup);
    read_management_settings();
    hsc_random = find_switch("/RANDOM") || param_is_exactly_yes("randomize", 4).value_or(false);
    hsc_addr = param_int_or("I2C_ADDR", HSC_ADDR, Radix::decimal);
    if (drubo_requested()) take_drubo_road();
    return run_tests({.tests = tests, .exit_rule = ExitRule::last_result, .cleanup_after_test = hsc_cleanup});
}

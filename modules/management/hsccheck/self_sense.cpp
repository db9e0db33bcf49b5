#include "modules/management/hsccheck/self_sense.h"

#include "modules/management/hot_swap/records.h"
#include "modules/management/hsccheck/firmware.h"
#include "modules/management/hsccheck/hsc.h"
#include "modules/management/hsccheck/sensors.h"
#include "runtime/format.h"

namespace {

// The thresholds of the first sensor of each kind stand for all of that kind.
constexpr struct {
    const char* sensor_key;
    ThresholdSelector selector;
    const char* key;
    uint8_t fallback;
} thresholds[] = {
    {"SCSI_PULSE_SENSOR_00", lower_warning, lower_pulse_key, 0x71},
    {"SCSI_TEMP_SENSOR_00", lower_warning, lower_temperature_key, 0x00},
    {"SCSI_TEMP_SENSOR_00", upper_warning, upper_temperature_key, 0x32},
};

bool find_road() {
    const bool has_bmc = !smic_bmc_absent();
    trace("RAVLUX/BMC I2C Interface:  %s\n", has_bmc ? "Supported" : "Not Supported");
    if (has_bmc) {
        kolmu_write_string(display_file, "RAVLUX/BMC I2C Interface:  ", "Supported");
        return true;
    }
    take_drubo_road();
    if (!hsc_read_device_id()) return false;
    kolmu_write_string(display_file, "ISA Drubo Card I2C Interface:  ", "Supported");
    kolmu_write_string(selfsense_file, "I2C_ADAPTER", "DRUBO");
    return true;
}

bool sense_identity() {
    const std::optional<DeviceId> device = hsc_read_device_id();
    if (!device) return false;
    const ShortText label("SCSI Hotswap Backplane Controller at I2C addr 0x%02X", hsc_addr);
    kolmu_print(MSG_DETAIL, "%s detected.\n", label.text());
    kolmu_write_string(display_file, label, "Found");
    record_identity(*device, 0, true);
    return true;
}

void sense_slots() {
    if (!hsc_send_command(hsc_get_scsi_ids)) return;
    for (int slot = 1; slot <= hsc_slot_count; ++slot)
        record_number(ShortText("SCSI_ID_0%1d", slot), bmc_reply_data[slot - 1], "0x%02X");
    for (int slot = 1; slot <= hsc_slot_count; ++slot)
        record_presence(ShortText("SCSI_DRIVE%1d_PRESENT", slot), hsc_drive_present(slot).value_or(false));
}

void sense_counts_and_supplies() {
    if (hsc_send_command(hsc_get_counts)) {
        record_counts(bmc_reply_data[supplies_byte], bmc_reply_data[slots_byte]);
    } else {
        record_counts(0, 0);
    }
    if (hsc_send_command(hsc_get_supplies)) record_supplies(bmc_reply_data);
}

void sense_thresholds() {
    for (const auto& [sensor_key, selector, key, fallback] : thresholds) {
        if (uint16_t sensor; kolmu_param_int(sensor_key, sensor))
            record_number(
                key, hsc_ask(hsc_get_threshold, {static_cast<uint8_t>(sensor), selector}).value_or(fallback));
    }
}

}  // namespace

TestResult self_sense() {
    if (!find_road() || !sense_identity()) return test_failed;
    sense_slots();
    sense_counts_and_supplies();
    sense_thresholds();
    sense_firmware_checksum();
    return test_passed;
}

/*
 * Keeps the presence and address of both backplanes, which come from two sources. The self-sense
 * test probes the bus and records what it finds, while bp_read_config later takes the same facts
 * from the package for the other tests. The primary is sensed first, because the secondary's place
 * in the revision lists depends on whether the primary is there and what it reported.
 */
#include "modules/management/bpcheck/backplanes.h"

#include "common/parameters.h"
#include "common/system_ports.h"
#include "modules/management/bpcheck/backplane_controller.h"
#include "modules/management/hot_swap/checks.h"
#include "modules/management/hot_swap/records.h"
#include "runtime/format.h"

// The index of each entry must equal its `number`, which check_fault_leds uses to index an array
// of this size.
Backplane backplanes[2] = {{0, "Primary", BP0_ADDR}, {1, "Secondary", BP1_ADDR}};

namespace {

// The number of the supply test in the table in main.cpp; the two must change together.
constexpr uint8_t supply_test = 9;
constexpr uint16_t supply_settle_ms = 500;

// References into the array, so what detect() stores through them is what the loops over
// `backplanes` see.
constexpr Backplane& primary = backplanes[0];
constexpr Backplane& secondary = backplanes[1];

ShortText present_key(const Backplane& backplane) {
    return ShortText("SCSI%d_BACKPLANE_PRESENT", backplane.number);
}
ShortText address_key(const Backplane& backplane) {
    return ShortText("SCSI%d_I2C_ADDRESS", backplane.number);
}

// Tries the package's address, or else the default, just once. `present` is set either way, and
// YES or NO is recorded; the address is recorded only for a backplane that answered.
bool detect(Backplane& backplane) {
    DeviceId device;
    backplane.address = param_int_or(address_key(backplane), backplane.default_address, Radix::decimal);
    const I2cResult result = bp_get_device_id(backplane.address, device, true);
    backplane.present = result.ok();
    if (!backplane.present) {
        trace("Did not find %s SCSI Backplane.\nError failed to %s I2C message.\n", backplane.name,
              result.stage_text());
        kolmu_write_string(selfsense_file, present_key(backplane), "NO");
        return false;
    }
    kolmu_print(MSG_DETAIL, "SCSI %s Backplane Detected.\n", backplane.name);
    kolmu_write_string(display_file, ShortText("%s SCSI Backplane:", backplane.name), "Found");
    kolmu_write_string(selfsense_file, present_key(backplane), "YES");
    record_number(address_key(backplane), backplane.address);
    return true;
}

// A list that does not start at 00 would check nothing.
int list_index(const Backplane& backplane) { return primary.present ? backplane.number : 0; }

// `listed` is the revision that the list has already, if any.
std::optional<uint16_t> sense_boot_revision(const Backplane& backplane, std::optional<uint16_t> listed) {
    // Only the revision matters here; whether the mode was left is not looked at.
    const std::optional<uint16_t> boot = bp_read_boot_revision(backplane.address, fw_guard_word()).value;
    // With 0102 listed for the primary, a secondary that also reports 0102 adds nothing, while
    // 0103 becomes entry 01. If the primary gave no revision, the secondary's becomes entry 00.
    if (boot && boot != listed)
        record_number(listed ? "HS_BOOT_ALLOWED_01" : "HS_BOOT_ALLOWED_00", *boot, "%04X");
    return boot;
}

bool sense_scsi_ids(const Backplane& backplane) {
    if (!bp_send_command(backplane.address, bp_get_scsi_ids)) return false;
    for (int slot = 0; slot < bp_slot_count; ++slot)
        record_number(ShortText("SCSI%d_ID_0%1d", backplane.number, slot), bp_reply_data[slot]);
    return true;
}

void sense_drives(const Backplane& backplane) {
    // After a failed command nothing is recorded, so that unread drives are not taken for absent
    // ones.
    if (!bp_send_command(backplane.address, bp_get_drives)) return;
    for (int slot = 0; slot < bp_slot_count; ++slot)
        record_presence(ShortText("SCSI%d_DRIVE%1d_PRESENT", backplane.number, slot), bp_drive_present(slot));
}

// Returns its boot revision.
std::optional<uint16_t> sense_primary() {
    // Stays empty if the backplane is not found or if its ID or boot revision cannot be read. The
    // secondary's revision then starts the list.
    std::optional<uint16_t> boot;
    if (!detect(primary)) return boot;
    if (DeviceId device; bp_get_device_id(primary.address, device).ok()) {
        record_identity(device, 0, true);
        boot = sense_boot_revision(primary, {});
    }
    if (sense_scsi_ids(primary)) sense_drives(primary);
    return boot;
}

void sense_secondary(std::optional<uint16_t> primary_boot) {
    if (!detect(secondary)) return;
    // Goes into entry 01 beside a primary, or into entry 00 when the secondary is alone.
    if (DeviceId device; bp_get_device_id(secondary.address, device).ok())
        record_number(ShortText("HS_ID_ALLOWED_%02d", list_index(secondary)), device.id, "%02X");
    sense_boot_revision(secondary, primary_boot);
    sense_scsi_ids(secondary);
    sense_drives(secondary);
}

void sense_supplies() {
    // Supplies are read through the primary only. Without it, or on the Drubo card, the supply
    // test is dropped instead.
    if (!primary.present || use_drubo) return kolmu_drop_test2(supply_test);
    delay_refresh(supply_settle_ms);
    if (bp_send_command(primary.address, bp_get_supplies)) record_supplies(bp_reply_data);
}

}  // namespace

bool bp_read_config() {
    // Both presence flags are read before any address, because they decide whether a missing
    // address matters.
    for (Backplane& backplane : backplanes) {
        if (!require_yes_no(present_key(backplane), backplane.present)) return false;
    }
    for (Backplane& backplane : backplanes) {
        const ShortText key = address_key(backplane);
        if (uint16_t address; kolmu_param_int(key, address, Radix::decimal)) {
            // Also taken for a backplane that is not fitted. If the key is missing, such a
            // backplane keeps the address it had, and only a fitted one makes the read fail.
            backplane.address = address;
        } else if (backplane.present) {
            return required(key, false);
        }
    }
    return true;
}

TestResult self_sense() {
    // The inner call runs first, so the primary has been detected, and its boot revision is known,
    // before the secondary is looked at.
    sense_secondary(sense_primary());
    sense_supplies();
    if (primary.present && bp_send_command(primary.address, bp_get_counts))
        record_counts(bp_reply_data[supplies_byte], bp_reply_data[slots_byte]);
    // Asks each fitted controller again, once, now that the boot revision reads with their cold
    // resets are over.
    for (const Backplane& backplane : backplanes) {
        if (DeviceId device; backplane.present && bp_get_device_id(backplane.address, device, true).ok())
            record_identity(device, list_index(backplane), false);
    }
    // One backplane is enough. Readings that failed along the way do not change the result.
    return passed_if(primary.present || secondary.present);
}

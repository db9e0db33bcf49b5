#include "modules/management/hot_swap/records.h"

#include "modules/management/hot_swap/backplane.h"
#include "runtime/format.h"

void record_number(const char* key, uint16_t value, const char* display_format) {
    kolmu_write_int(selfsense_file, key, value, Radix::hex);
    if (display_format) kolmu_write_string(display_file, key, ShortText(display_format, value));
}

void record_presence(const char* key, bool present) {
    for (const char* file : {selfsense_file, display_file})
        kolmu_write_string(file, key, present ? "YES" : "NO");
}

void record_supplies(const uint8_t* statuses) {
    for (int i = 0; i < supply_count; ++i)
        record_presence(ShortText("SUPPLY_0%1d_PRESENT", i), statuses[i] == supply_on);
}

void record_counts(uint8_t supplies, uint8_t slots) {
    record_number("NUMBER_OF_SUPPLIES", supplies, "%d");
    record_number("NUMBER_OF_SLOTS", slots, "%d");
}

void record_identity(DeviceId device, int index, bool shown) {
    record_number(ShortText("HS_FIRMWARE_ALLOWED_%02d", index), device.firmware(), shown ? "%04X" : nullptr);
    record_number(ShortText("HS_ID_ALLOWED_%02d", index), device.id, shown ? "%02X" : nullptr);
    record_number(ShortText("HS_CHIP_REV_ALLOWED_%02d", index), device.revision, shown ? "%02X" : nullptr);
}

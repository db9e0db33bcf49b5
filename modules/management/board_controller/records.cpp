#include "modules/management/board_controller/records.h"

#include <string_view>

#include "common/parameters.h"
#include "common/system_services.h"
#include "modules/management/controller/identity.h"
#include "runtime/format.h"

namespace {

constexpr uint16_t bios_get_board_name = 0xDA15;

// The double's 0.3 is a little less than three tenths, and the truncated limits depend on that.
constexpr long double margin = 0.3;

void record_as(const char* key, uint16_t value, const char* display_key, const char* display_format) {
    kolmu_write_int(selfsense_file, key, value, Radix::hex);
    kolmu_write_string(display_file, display_key, ShortText(display_format, value));
}

void record_identity(DeviceId device) {
    const char* prefix = controller.key_prefix;
    record_as(ShortText("%s_id_allowed_00", prefix), device.id, ShortText("%s_id_allowed", prefix), "%02X");
    const ShortText firmware_key("%s_firmware_allowed_00", prefix);
    record_as(firmware_key, device.firmware(), firmware_key, "%04X");
    record_number(ShortText("%s_chip_rev_allowed_00", prefix), device.revision);
}

}  // namespace

bool sense_bmc() {
    const bool absent = smic_bmc_absent();
    if (absent) kolmu_write_string(display_file, controller.label, " Not Found");
    return !absent;
}

bool sense_controller() {
    const Reading id = ask(get_device_id, {}, sizeof(DeviceId));
    if (!id.good() || id.value != controller.device_id) {
        kolmu_write_string(display_file, ShortText("(I2C) %s", controller.label), "Not Found");
        return false;
    }
    record_identity(DeviceId::from(bmc_reply_data));
    return true;
}

bool board_has_code(const char* code) {
    char name[256] = "";
    Registers registers(bios_get_board_name);
    registers.di = near_offset(name);
    call_system_services(registers);
    name[sizeof name - 1] = '\0';
    return !registers.carry() && std::string_view(name).find(code) != std::string_view::npos;
}

void record_number(const char* key, uint16_t value) { record_as(key, value, key, "%02X"); }

void record_presence(const char* key, bool present) {
    for (const char* file : {display_file, selfsense_file})
        kolmu_write_string(file, key, present ? "YES" : "NO");
}

void record_sensors(const char* key_format, Bytes sensors) {
    for (size_t i = 0; i < sensors.size(); ++i) record_number(ShortText(key_format, i), sensors[i]);
}

uint16_t lower_limit(uint8_t reading) { return static_cast<int>(reading - margin * reading); }

uint16_t upper_limit(uint8_t reading) { return static_cast<int>(reading + margin * reading); }

bool require_presence(const char* key, bool& present) {
    const std::optional<bool> yes = param_is_yes(key);
    present = yes.value_or(false);
    return required(key, yes.has_value());
}

bool SensorList::read(const char* name) {
    for (uint8_t& sensor : sensors) {
        const ShortText key("%s_%02d", name, count);
        uint16_t number;
        if (!(count == 0 ? require_int(key, number) : kolmu_param_int(key, number))) break;
        sensor = number;
        ++count;
    }
    mask = param_int_or(ShortText("%s_MASK", name), 0xFFFF);
    return count > 0;
}

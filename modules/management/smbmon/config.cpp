/*
 * Moves the module's settings between named parameters and the global `config`, from which the
 * tests take their limits and addresses. Reading carries on after a bad setting and ORs the
 * results, so a single run reports them all. A choice is held as the position of its word in a
 * comma-separated list, so the order of those words is part of the meaning of the stored number.
 * The keys and key formats must stay the same for reading and writing, or recorded limits would
 * not be found again.
 */
#include "modules/management/smbmon/config.h"

#include "common/parameters.h"
#include "common/ranges.h"
#include "modules/management/monitor/choices.h"
#include "modules/management/monitor/loopback.h"
#include "modules/management/monitor/registers.h"
#include "modules/management/smbmon/messages.h"
#include "runtime/text.h"

Config config;

namespace {

// The positions must agree with interface_smb (0) and interface_isa (1), because the index found
// here goes straight into config.interface.
constexpr char interface_choices[] = "SMB,ISA";
// OFF is 0 and ON is 1, so that chassis_cover can be used directly as a truth value.
constexpr char cover_choices[] = "OFF,ON";

TestResult mon_param_string(const char* key, std::span<char> value) {
    return kolmu_param_string(key, value) ? test_passed : report_test_error(Error::parameter_missing, key);
}

// The index is assigned only after the word has been found in the list, so a missing or unknown
// word leaves the previous value in place.
TestResult mon_param_choice(const char* key, const char* list, uint16_t& index) {
    char text[80];
    if (mon_param_string(key, text) != test_passed) return test_failed;
    const auto found = find_choice(list, text);
    if (!found) return report_test_error(Error::parameter_invalid, key, text);
    index = *found;
    return test_passed;
}

// The number is put into both key formats: number 3 with "volt_max_%u" gives volt_max_3. The
// temperature keys have no placeholder, so the 0 passed for them has no effect.
TestResult read_limits(const char* max_key, const char* min_key, int number, Range& limits, Range allowed) {
    // A statement of its own fixes the order in which the limits are read and reported, since the
    // operands of | may be evaluated in either order. The minimum is read even when the maximum
    // fails.
    const TestResult result = mon_param_int(ShortText(max_key, number), limits.max, allowed);
    return result | mon_param_int(ShortText(min_key, number), limits.min, allowed);
}

void write_limits(const char* max_key, const char* min_key, int number, Range limits) {
    kolmu_write_int(selfsense_file, ShortText(max_key, number), limits.max, Radix::decimal);
    kolmu_write_int(selfsense_file, ShortText(min_key, number), limits.min, Radix::decimal);
}

void write_display_line() {
    // Three entries such as "FAN1 " take 15 characters and the closing zero fills the array, so a
    // fourth fan or a longer label needs more room.
    char fans[16] = "";
    for (int fan = 0; fan < fan_count; ++fan) {
        if (!config.ignores(first_fan_input + fan)) append_text(fans, ShortText("FAN%u ", fan + 1));
    }
    const ShortText address = config.interface == interface_smb
                                  ? ShortText("SMB Address 0x%02X", config.smb_addr)
                                  : ShortText("ISA Address 0x%04X", config.isa_addr);
    // Each fan entry ends in a space, so "present" follows directly. The default mask 0x400
    // ignores input 10, the third fan, and gives "FAN1 FAN2 present"; an empty list gives "Fans
    // not present".
    kolmu_write_string(
        display_file, config.device_id == lm79_id ? "LM79" : "LM78",
        ShortText("%s, %spresent, Chassis Cover %s", address.text(), *fans ? fans : "Fans not ",
                  choice_text(cover_choices, config.chassis_cover).text()));
}

}  // namespace

TestResult mon_param_int(const char* key, uint16_t& value, Range range) {
    if (!kolmu_param_int(key, value)) return report_test_error(Error::parameter_missing, key);
    if (range.holds(value)) return test_passed;
    char text[80] = "";
    // The parameter is fetched again as text so that the report shows it as it was given, not as
    // the converted number.
    kolmu_param_string(key, text);
    return report_test_error(Error::parameter_invalid, key, text);
}

// The base matters only on the ISA bus.
TestResult check_isa_ports() {
    if (config.interface != interface_isa || isa_ports_fit()) return test_passed;
    char text[80] = "";
    kolmu_param_string("isa_addr", text);
    return report_test_error(Error::parameter_invalid, "isa_addr", text);
}

// The offset plus one is the number of ports from the base up to and including the data port.
bool isa_ports_fit() { return ports_fit(config.isa_addr, data_port_offset + 1); }

TestResult mon_read_config() {
    verbose = library_has_switch("/v");
    TestResult result = mon_param_int("device_id", config.device_id, {0, 0xFF});
    result |= mon_param_choice("interface", interface_choices, config.interface);
    result |= mon_param_int("smb_addr", config.smb_addr, {0, 0xFF});
    result |= mon_param_int("isa_addr", config.isa_addr, {0, 0xFFFF});
    // Needs both the interface and isa_addr, so it has to come after they are read.
    result |= check_isa_ports();
    // Eleven bits, one for each input from 0 to 10.
    result |= mon_param_int("mask", config.mask, {0, 0x7FF});
    result |= mon_param_choice("chassis_cover", cover_choices, config.chassis_cover);
    result |= mon_param_choice("chassis_loopback", serial_port_choices, config.chassis_loopback);
    result |= mon_param_int("vid_bits", config.vid_bits, {0, 0x1F});
    result |= mon_param_int("comp_accuracy", config.comp_accuracy, {1, 10});
    result |= read_limits("temp_max", "temp_min", 0, config.temp, fahrenheit_range);
    for (int i = 0; i < voltage_count; ++i) {
        result |= mon_param_string(ShortText("volt_signal_%u", i), config.comparator_name[i]);
        result |= read_limits("volt_max_%u", "volt_min_%u", i, config.volt[i], millivolt_range);
    }
    for (int fan = 0; fan < fan_count; ++fan) {
        result |=
            read_limits(fan_speed_max_key, "fan%u_speed_min", fan + 1, config.fan_speed[fan], rpm_range);
    }
    // The results of these three are not looked at, so leaving one of them out does not fail the
    // run.
    kolmu_param_int("sens_accuracy", config.sens_accuracy);
    kolmu_param_int("delay", config.delay);
    kolmu_param_int("seed", config.seed);
    return result;
}

// Leaves out sens_accuracy, delay and seed, which mon_read_config does not insist on either.
void mon_write_records() {
    write_display_line();
    kolmu_write_int(selfsense_file, "device_id", config.device_id, Radix::hex);
    kolmu_write_string(selfsense_file, "interface", choice_text(interface_choices, config.interface));
    kolmu_write_int(selfsense_file, "smb_addr", config.smb_addr, Radix::hex);
    kolmu_write_int(selfsense_file, "isa_addr", config.isa_addr, Radix::hex);
    kolmu_write_int(selfsense_file, "mask", config.mask, Radix::hex);
    for (int i = 0; i < voltage_count; ++i) {
        kolmu_write_string(selfsense_file, ShortText("volt_signal_%u", i), config.comparator_name[i]);
        write_limits("volt_max_%u", "volt_min_%u", i, config.volt[i]);
    }
    write_limits("temp_max", "temp_min", 0, config.temp);
    for (int fan = 0; fan < fan_count; ++fan) {
        write_limits(fan_speed_max_key, "fan%u_speed_min", fan + 1, config.fan_speed[fan]);
    }
    kolmu_write_string(selfsense_file, "chassis_cover", choice_text(cover_choices, config.chassis_cover));
    kolmu_write_string(selfsense_file, "chassis_loopback",
                       choice_text(serial_port_choices, config.chassis_loopback));
    kolmu_write_int(selfsense_file, "vid_bits", config.vid_bits, Radix::hex);
    kolmu_write_int(selfsense_file, "comp_accuracy", config.comp_accuracy, Radix::decimal);
}

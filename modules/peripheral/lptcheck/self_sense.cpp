// Finding the port and its super-I/O chip.

#include "modules/peripheral/lptcheck/settings.h"
#include "modules/peripheral/lptcheck/super_io.h"
#include "modules/peripheral/lptcheck/tests.h"
#include "runtime/format.h"

namespace {

constexpr FarPtr bios_port_addresses(0x40, 0x08);
constexpr FarPtr bios_equipment_word(0x40, 0x10);
constexpr uint16_t last_lpt = 3;

uint16_t bios_port_count() { return far_read_word(bios_equipment_word) >> 14; }

uint16_t bios_base() { return far_read_word(bios_port_addresses + 2 * (lpt - 1)); }

bool choose_lpt() {
    trace("LPT Ports supported = %d\n", bios_port_count());
    lpt = lpt_setting.read_or(1);
    return lpt >= 1 && lpt <= last_lpt;
}

void record(const Setting& setting, uint16_t value, Radix radix, bool always = false) {
    if (always || setting.read() != value) kolmu_write_int(selfsense_file, setting.key, value, radix);
}

}  // namespace

TestResult self_sense() {
    if (!choose_lpt()) return lpt_setting.report_invalid();
    const uint16_t base = bios_base();
    if (base == 0) return test_failed;
    kolmu_write_string(display_file, ShortText("LPT%d", lpt), ShortText("0x%X", base));
    record(port_setting, base, Radix::hex);

    const SioChip chip = find_sio_chip();
    record(sio_type_setting, chip.type, Radix::decimal, chip.type == 0);
    record(sio_port_setting, chip.index_port, Radix::hex, chip.type == 0);
    uint8_t test = first_mode_test + 1;
    for (uint8_t modes = sio_driver[chip.type].unsupported_modes; modes != 0; modes >>= 1, ++test) {
        if (modes & 1) kolmu_drop_test(test);
    }
    return test_passed;
}

// `cleanup` writes to the port, so an address that the BIOS does not confirm never gets into `port`.
TestResult check_port(bool auto_configure) {
    port = 0;
    if (!choose_lpt()) return lpt_setting.report_invalid();
    const uint16_t base = bios_base();
    const std::optional<uint16_t> expected = auto_configure ? base : port_setting.read();
    if (!expected) return port_setting.report_invalid();
    trace("LPT=%d PORT=0x%03X\n", lpt, *expected);
    if (bios_port_count() < lpt || base == 0) return report_test_error(Error::port_not_found, lpt);
    if (base != *expected) return report_test_error(Error::wrong_address, lpt, *expected, base);
    port = base;
    return test_passed;
}

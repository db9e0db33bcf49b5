#include "modules/management/hsccheck/firmware.h"

#include "common/parameters.h"
#include "modules/management/hot_swap/checks.h"
#include "modules/management/hot_swap/records.h"
#include "modules/management/hsccheck/hsc.h"
#include "runtime/clock.h"

namespace {

constexpr char checksum_key[] = "FIRMWARE_CHECKSUM";

struct Reading {
    FirmwareRange range;
    std::optional<uint16_t> checksum;
    bool mode_left = false;
};

Reading read_checksum() {
    Reading reading = {
        {param_int_or("CHECKSUM_START_ADDRESS", 0x200), param_int_or("CHECKSUM_END_ADDRESS", 0x7FFF)}};
    if (!hsc_fw_enter()) return reading;
    reading.checksum = hsc_fw_checksum(reading.range);
    wait_seconds(1);
    reading.mode_left = hsc_fw_exit();
    return reading;
}

}  // namespace

TestResult check_firmware_checksum() {
    const auto [range, checksum, mode_left] = read_checksum();
    uint16_t expected;
    if (!checksum || !require_int(checksum_key, expected)) return test_failed;
    trace("Firmware Checksum from 0x%X-0x%X = 0x%X\tExpected = 0x%X\n", range.start, range.end, *checksum,
          expected);
    return judge_firmware_checksum(hsc_addr, expected, *checksum) | passed_if(mode_left);
}

void sense_firmware_checksum() {
    const Reading reading = read_checksum();
    if (reading.checksum && reading.mode_left) {
        record_number(checksum_key, *reading.checksum);
    } else {
        kolmu_drop_test(firmware_checksum_test);
    }
}

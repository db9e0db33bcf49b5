/*
 * Fetches the controller's stored RAID configuration into one static buffer, then either writes it
 * out as parameters or checks it against the package's. The enquiries run first, since their count
 * of system drives decides whether there is anything to fetch. Both paths walk the buffer through
 * in_use, so a count from the controller cannot lead past a table. Both also take sizes from
 * megabytes_of, so recorded and compared values are rounded alike.
 */
#include "modules/storage/raidchk/rom_config.h"

#include <algorithm>
#include <utility>

#include "modules/storage/raidchk/dac960.h"
#include "modules/storage/raidchk/enquiry.h"
#include "modules/storage/raidchk/messages.h"
#include "modules/storage/raidchk/scsi.h"
#include "runtime/format.h"

namespace {

struct Arm {
    uint8_t unused[8];
    uint32_t blocks;
};

struct Span {
    uint8_t arm_count;
    uint8_t unused[3];
    Arm arms[4];
};

struct SystemDrive {
    uint8_t state;
    uint8_t level_and_cache;
    uint8_t span_count;
    uint8_t unused;
    Span spans[8];

    uint8_t level() const { return level_and_cache & 0x7F; }
    // The bit stays in place instead of becoming 1, and the parameter has the same form: 0x85
    // means level 5 and cache type 0x80.
    uint8_t cache_type() const { return level_and_cache & 0x80; }
};

// The controller writes these records byte for byte, so padding would shift every later drive. A
// span is 4 + 4 * 12 = 52 bytes, a drive 4 + 8 * 52 = 420.
static_assert(sizeof(Span) == 52 && sizeof(SystemDrive) == 420);

// The controller decides how much it sends, so there is room for more drives than it has.
struct RomConfiguration {
    uint8_t drive_count;
    uint8_t unused[3];
    SystemDrive drives[32];
} configuration;

constexpr uint8_t configuration_id = 0x44;
constexpr char size_key[] = "DAC_RAID_PHYSICAL_SIZE_SYSTEM_DRIVE_%d";

// As many entries as the controller counts, but no more than the table has.
template <typename Entry, size_t size>
std::span<const Entry> in_use(const Entry (&table)[size], size_t count) {
    return {table, std::min(count, size)};
}

uint32_t megabytes_of(const SystemDrive& drive) {
    uint32_t megabytes = 0;
    for (const Span& span : in_use(drive.spans, drive.span_count)) {
        // Each arm is rounded down by itself: 3072 blocks are 1.5 MB and add 1, so two such arms
        // give 2, not 3.
        for (const Arm& arm : in_use(span.arms, span.arm_count)) megabytes += arm.blocks * block_size >> 20;
    }
    return megabytes;
}

void record_configuration() {
    kolmu_write_int(display_file, "System_Drives", configuration.drive_count, Radix::decimal);
    kolmu_write_int("Selfsens.cfg", "DAC_System_Drives", configuration.drive_count, Radix::hex);
    int number = 0;
    for (const SystemDrive& drive : in_use(configuration.drives, configuration.drive_count)) {
        kolmu_write_int(selfsense_file, ShortText("DAC_RAID_Level_System_Drive_%d ", number), drive.level(),
                        Radix::hex);
        kolmu_write_int(selfsense_file, ShortText("DAC_RAID_CACHE_SYSTEM_DRIVE_%d", number),
                        drive.cache_type(), Radix::hex);
        kolmu_write_long(selfsense_file, ShortText(size_key, number), megabytes_of(drive), Radix::hex);
        ++number;
    }
}

TestResult compare_drive(const SystemDrive& drive, int number) {
    uint16_t level, cache_type;
    uint32_t megabytes;
    if (!require(ShortText("DAC_RAID_Level_System_Drive_%d", number), level, failure::no_level_key, number))
        return test_failed;
    // The first mismatch ends the test, so one run reports at most one difference.
    if (level != drive.level()) return report(failure::wrong_level, level, drive.level());

    if (!require(ShortText("DAC_RAID_Cache_System_Drive_%d", number), cache_type, failure::no_cache_type_key,
                 number))
        return test_failed;
    if (cache_type != drive.cache_type())
        return report(failure::wrong_cache_type, number, cache_type, number, drive.cache_type());

    if (!require(ShortText(size_key, number), megabytes, failure::no_size_key, number)) return test_failed;
    if (megabytes != megabytes_of(drive)) return report(failure::wrong_size, megabytes, megabytes_of(drive));
    return test_passed;
}

TestResult compare_configuration() {
    uint16_t count;
    if (!require("DAC_System_Drives", count, failure::no_system_drives_key)) return test_failed;
    if (count != configuration.drive_count)
        return report(failure::wrong_system_drives, count, configuration.drive_count);
    int number = 0;
    for (const SystemDrive& drive : in_use(configuration.drives, count)) {
        if (compare_drive(drive, number++) != test_passed) return test_failed;
    }
    return test_passed;
}

}  // namespace

TestResult test_rom_configuration() {
    // The enquiries run with record mode on, whatever the caller chose; `recording` keeps that
    // choice for the decision below.
    const bool recording = std::exchange(dac_record_mode, true);
    const TestResult fetched = fetch_enquiries();
    // Restored before the result is examined, so the early return leaves the mode unchanged too.
    dac_record_mode = recording;
    if (fetched != test_passed) return test_failed;

    // This is the global enquiry data, not failure::enquiry. Opening the failure namespace here
    // would make the name ambiguous.
    if (enquiry.system_drives == 0) {
        kolmu_print(MSG_PROGRESS, "There Are No System Drives To REPORT \nPKG parameters ignored \n");
        return test_passed;
    }
    if (!dac_fetch(DAC_CMD_READ_ROM_CONFIG, configuration_id, &configuration))
        return report(failure::config_read, DAC_CMD_READ_ROM_CONFIG);
    if (!recording) return compare_configuration();
    record_configuration();
    return test_passed;
}

/*
 * Fetches the controller's two enquiry answers into shared records and judges the drives' health,
 * the firmware version and the cache size by them. The other functions here read those records, so
 * a fetch has to come first: test_enquiry and check_cache_size do their own, whereas
 * record_enquiries relies on its caller. The hardware revision is the exception and comes from PCI
 * configuration space.
 */
#include "modules/storage/raidchk/enquiry.h"

#include <algorithm>

#include "modules/storage/pci_adapter/checked_pci.h"
#include "modules/storage/raidchk/dac960.h"
#include "modules/storage/raidchk/messages.h"

Enquiry enquiry;
Enquiry2 enquiry2;

namespace {

constexpr uint8_t enquiry_id = 0x01;
constexpr uint8_t enquiry2_id = 0x02;

// Whole megabytes, rounded down: 00400000h bytes give 4.
uint8_t cache_megabytes() { return enquiry2.memory_bytes >> 20; }

// The first count that is not zero decides, so dead drives are listed only when none is offline or
// critical.
TestResult check_drive_health() {
    if (enquiry.offline_count > 0) return report(failure::offline_drives, enquiry.offline_count);
    if (enquiry.critical_count > 0) return report(failure::critical_drives, enquiry.critical_count);
    if (enquiry.dead_count == 0) return test_passed;

    // Done step by step instead of through report(), because the list of drives belongs between
    // the message and the error code.
    dac_print_subtest();
    kolmu_print(MSG_ERROR, failure::dead_drives.lines, enquiry.dead_count);
    // The count is a byte and can reach 255, but the record has room for 100 drives.
    const size_t listed = std::min<size_t>(enquiry.dead_count, std::size(enquiry.dead_drives));
    for (const auto& drive : std::span(enquiry.dead_drives, listed))
        kolmu_print(MSG_ERROR, "CHANNEL %x TARGET %x \n", drive.channel, drive.target);
    return dac_report_error(failure::dead_drives);
}

TestResult check_hardware_revision() {
    uint16_t expected;
    if (!require("DAC_HARDWARE_REV", expected, failure::no_revision_key)) return test_failed;
    const auto revision = aic78_pci_read_byte(dac_location, pci_revision_register);
    if (!revision) return report(failure::no_revision);
    return *revision == expected ? test_passed : report(failure::wrong_revision, expected, *revision);
}

}  // namespace

bool send_enquiry2() { return dac_fetch(DAC_CMD_ENQUIRY2, enquiry2_id, &enquiry2); }

TestResult fetch_enquiries() {
    // Cleared first, so that an earlier answer cannot pass for a new one when a fetch fails.
    enquiry = {};
    enquiry2 = {};
    if (!dac_fetch(DAC_CMD_ENQUIRY, enquiry_id, &enquiry)) return report(failure::enquiry, DAC_CMD_ENQUIRY);
    return send_enquiry2() ? test_passed : report(failure::enquiry2, DAC_CMD_ENQUIRY2);
}

void record_enquiries() {
    kolmu_write_int(selfsense_file, "DAC_FIRMWARE_MAJOR ", enquiry.firmware_major, Radix::hex);
    kolmu_write_int(selfsense_file, "DAC_FIRMWARE_MINOR ", enquiry.firmware_minor, Radix::hex);
    kolmu_write_long(selfsense_file, "DAC_CACHE_RAM_SIZE  ", cache_megabytes(), Radix::hex);
}

TestResult test_enquiry() {
    uint16_t major, minor;
    if (fetch_enquiries() != test_passed || !require("DAC_FIRMWARE_MAJOR", major, failure::no_major_key) ||
        check_drive_health() != test_passed || !require("DAC_FIRMWARE_MINOR", minor, failure::no_minor_key)) {
        return test_failed;
    }
    if (major != enquiry.firmware_major) return report(failure::wrong_major, enquiry.firmware_major, major);
    if (minor != enquiry.firmware_minor) return report(failure::wrong_minor, enquiry.firmware_minor, minor);
    return check_hardware_revision();
}

TestResult check_cache_size() {
    uint16_t expected;
    if (!require("DAC_Cache_Ram_Size", expected, failure::no_cache_key)) return test_failed;
    // Whatever else the enquiry finds is shown, but only the size decides.
    if (dac_record_mode) {
        // The result is dropped on purpose here and below. If the fetch fails, the size comparison
        // that follows still decides.
        fetch_enquiries();
    } else {
        test_enquiry();
    }
    if (cache_megabytes() == expected) return test_passed;
    return report(failure::wrong_cache_size, expected, cache_megabytes());
}

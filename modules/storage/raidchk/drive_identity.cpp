/*
 * Records which devices answer on the controller's channels, and later compares the devices with
 * such a record. record_drives asks every address in turn and writes keys for each device found,
 * with extra keys for disks that the disk test takes as its ranges. test_drive_identities goes the
 * other way: it first makes sure that the package describes all its drives, then reads each
 * description again and holds it against the device's inquiry answer. Both directions share the
 * numbering of devices from 0, which is part of the key names.
 */
#include "modules/storage/raidchk/drive_identity.h"

#include <algorithm>

#include "modules/storage/raidchk/dac960.h"
#include "modules/storage/raidchk/enquiry.h"
#include "modules/storage/raidchk/messages.h"
#include "modules/storage/raidchk/scsi.h"
#include "runtime/text.h"

namespace {

constexpr uint16_t sense_pause_ticks = 5;
// Shared by the recording and the reading side, so that both form the same key names.
constexpr char model_key[] = "DAC_MODEL_%2.2d";
constexpr char revision_key[] = "DAC_PRODUCT_REVISION_%2.2d_%2.2d";

struct ExpectedDrive {
    char vendor[sizeof DriveIdentity::vendor];
    char model[sizeof DriveIdentity::model];
    char revisions[5][sizeof DriveIdentity::revision];
    // How many entries of revisions are filled, 1 to 5 once read_texts has succeeded; the others
    // hold nothing meaningful.
    int revision_count;
    uint16_t address;
};

// Writes a range that covers the whole disk. The number counts disks only and so can differ from
// the device number used for the identity keys.
TestResult record_disk(DriveAddress drive, int number) {
    dac_start_unit(drive);
    const auto last_block = scsi_read_last_block(drive);
    if (!last_block) return report(failure::sense_capacity, drive, test_number);
    kolmu_write_long(selfsense_file, ShortText("DAC_END_LBA_%2.2d", number), *last_block, Radix::hex);
    kolmu_write_long(selfsense_file, ShortText("DAC_BEGIN_LBA_%2.2d", number), 0, Radix::hex);
    // Type 0 only reads, so a test run from this record overwrites nothing. The key is the same
    // for all disks and is written again with each.
    kolmu_write_int(selfsense_file, "DAC_TEST_TYPE ", 0, Radix::hex);
    kolmu_write_long(selfsense_file, ShortText("DAC_TEST_DRIVE_%2.2d", number), drive, Radix::hex);
    return test_passed;
}

// A device has one revision, which goes under index 0, the one index that read_texts insists on.
void record_identity(const DriveIdentity& identity, int number) {
    kolmu_write_string(selfsense_file, ShortText("DAC_VENDOR_%2.2d", number), identity.vendor);
    kolmu_write_string(selfsense_file, ShortText(model_key, number), identity.model);
    kolmu_write_string(selfsense_file, ShortText(revision_key, number, 0), identity.revision);
}

bool require_text(const ShortText& key, std::span<char> text, const Failure& missing) {
    if (kolmu_param_string(key, text)) return true;
    report(missing, key.text());
    return false;
}

bool read_texts(int number, ExpectedDrive& drive) {
    if (!require_text(ShortText("dac_vendor_%2.2d", number), drive.vendor, failure::no_drive_vendor_key) ||
        !require_text(ShortText(model_key, number), drive.model, failure::no_drive_model_key) ||
        !require_text(ShortText(revision_key, number, 0), drive.revisions[0],
                      failure::no_drive_revision_key)) {
        return false;
    }
    drive.revision_count = 1;
    for (auto& revision : std::span(drive.revisions).subspan(1)) {
        // Further revisions are optional and must be numbered without a gap. With indexes 00, 01
        // and 03 present, the loop stops at 02 and the count is 2.
        if (!kolmu_param_string(ShortText(revision_key, number, drive.revision_count), revision)) break;
        ++drive.revision_count;
    }
    return true;
}

bool read_address(int number, ExpectedDrive& drive) {
    const ShortText key("DAC_DEVICE_ADDRESS_%2.2d", number);
    return require(key, drive.address, failure::no_drive_address_key, key.text());
}

// Nothing is kept of a drive but what the package holds, so any number of them fits.
bool package_describes_drives(int count) {
    // This pass only shows that the keys are there, so an incomplete package fails before the
    // controller gets a command from this test.
    for (int number = 0; number < count; ++number) {
        ExpectedDrive drive;
        if (!read_texts(number, drive)) return false;
        kolmu_print(MSG_DETAIL, "Rev_count = %x for device %x \n", drive.revision_count, number);
        if (!read_address(number, drive)) return false;
    }
    return true;
}

// -1, 0 or 1.
int compare_start(const char* actual, const char* expected, int length) {
    // Ends after length characters or where both texts end. If only one has ended, its terminator
    // counts as a difference: "AB" against "ABC" gives -1 for length 3, but 0 for length 2.
    for (int i = 0; i < length && (actual[i] != '\0' || expected[i] != '\0'); ++i) {
        // Compared as unsigned bytes, so that characters from 80h up sort after ASCII even where
        // char is signed.
        if (actual[i] != expected[i]) return uint8_t(actual[i]) < uint8_t(expected[i]) ? -1 : 1;
    }
    return 0;
}

// Drives pad their names, so only as many characters count as the name has letters and digits.
int compare_name(std::span<const char> actual, const char* expected) {
    // The length comes from the device's own answer: "ACME    " has four letters, so four
    // characters are compared and the padding has no say.
    return compare_start(actual.data(), expected, std::ranges::count_if(actual, is_letter_or_digit));
}

TestResult check_drive(const ExpectedDrive& expected) {
    const DriveAddress address = expected.address;
    const auto actual = scsi_inquiry(address, identify_inquiry_id);
    // The address is shown as its high and low half: 13h is passed on as 10h and 3.
    if (!actual) return report(failure::inquiry, address & 0xF0, address & 0x0F);

    if (const int order = compare_name(actual->vendor, expected.vendor)) {
        return report(failure::wrong_drive_vendor, address & 0xF0, address & 0x0F, actual->vendor,
                      expected.vendor, order);
    }
    if (compare_name(actual->model, expected.model) != 0)
        return report(failure::wrong_drive_model, actual->model, address, expected.model);

    // Limits the search to the revisions that were read. Any one of them will do; when none
    // matches, the message shows the last as the expected one.
    const std::span revisions(expected.revisions, expected.revision_count);
    for (const char* revision : revisions) {
        if (same_text(actual->revision, revision)) return test_passed;
    }
    return report(failure::wrong_drive_revision, actual->revision, address, revisions.back());
}

}  // namespace

TestResult record_drives(uint8_t channels, uint8_t targets) {
    int devices = 0;
    int disks = 0;
    for (uint8_t channel = 0; channel < std::min(channels, most_channels); ++channel) {
        for (uint8_t target = 0; target < std::min(targets, most_targets); ++target) {
            const DriveAddress drive = drive_address(channel, target);
            const auto identity = scsi_inquiry(drive, sense_inquiry_id, sense_pause_ticks);
            // Must come before the test of identity: a missing answer can mean an empty address,
            // which is skipped, or a controller that has stopped answering, which ends the scan.
            if (!dac_controller_answers()) return test_failed;
            if (!identity) continue;
            kolmu_write_int(selfsense_file, ShortText("dac_device_address_%2.2d", devices), drive,
                            Radix::hex);
            // Disks and devices are numbered separately. A disk, another device and a second disk
            // get device numbers 0, 1 and 2, while the disks get 0 and 1.
            if (identity->is_disk && record_disk(drive, disks++) != test_passed) return test_failed;
            record_identity(*identity, devices++);
        }
    }
    // Without a device the two counts are not written at all.
    if (devices == 0) return test_failed;
    kolmu_write_int(selfsense_file, "DAC_TEST_DRIVES", disks, Radix::hex);
    kolmu_write_int(selfsense_file, "DAC_Number_of_Devices", devices, Radix::hex);
    return test_passed;
}

TestResult test_drive_identities() {
    uint16_t count;
    if (!require("DAC_number_of_devices", count, failure::no_device_count_key)) return test_failed;
    // Read as signed, so counts from 8000h up are refused too; FFFFh, for one, becomes -1.
    if (static_cast<int16_t>(count) < 1) return report(failure::no_devices);
    if (!package_describes_drives(count)) return test_failed;

    if (!send_enquiry2()) return report(failure::channel_enquiry, DAC_CMD_ENQUIRY2);
    kolmu_print(MSG_DETAIL, "The Number of Channels  %x  \n", enquiry2.channels);

    for (int number = 0; number < count; ++number) {
        ExpectedDrive drive;
        // The texts and the address were found by the first pass, but are read again because that
        // pass kept nothing.
        if (!read_texts(number, drive) || !read_address(number, drive) || check_drive(drive) != test_passed)
            return test_failed;
    }
    if (count > 1) kolmu_print(MSG_PROGRESS, "FOUND %d DEVICE(S) \n", count);
    return test_passed;
}

/*
 * Matches the adapters that the package describes with those on the PCI bus, and in self-sense
 * writes such a description from what it finds. Both directions use the same numbered keys.
 * Initialisation fills the static device table step by step: expected IDs first, then the bus
 * location, then the checks that read configuration space there. Other code sees the table through
 * aic78_devices.
 */
#include "modules/storage/aic78chk/adapters.h"

#include <algorithm>

#include "modules/storage/aic78chk/messages.h"
#include "modules/storage/pci_adapter/checked_pci.h"
#include "runtime/format.h"

namespace {

constexpr uint16_t aic78_vendor_id = 0x9004;
constexpr uint16_t aic78_device_ids[] = {0x8078, 0x8178, 0x7078, 0x7178};
constexpr uint16_t adapters_per_id = 2;
constexpr uint8_t memory_base_register = 0x14;

constexpr char count_key[] = "NUMBER_OF_DEVICES";
constexpr char vendor_key[] = "ADAPTEC_CONTROLLER_VENDOR_ID_%02X";
constexpr char device_key[] = "ADAPTEC_DEVICE_ID_%02X";
constexpr char revision_key[] = "ADAPTEC_REVISION_LEVEL_%02X";
constexpr char index_key[] = "ADAPTEC_DEVICE_INDEX_%02X";

// Four device IDs with two adapters each make room for 8, which is also the highest count accepted
// from the package.
Aic78Device devices[std::size(aic78_device_ids) * adapters_per_id];
uint16_t aic78_device_count;

// The adapter's number completes the key, so number 1 looks for ADAPTEC_DEVICE_ID_01. A failure
// names the full key.
bool read_key(const char* key_format, int number, uint16_t& value, const Failure& missing) {
    const ShortText key(key_format, number);
    if (kolmu_param_int(key, value)) return true;
    report(missing, key.text());
    return false;
}

TestResult read_expectations(Aic78Device& device, int number) {
    uint16_t vendor_id;
    if (!read_key(vendor_key, number, vendor_id, failure::no_vendor_key)) return test_failed;
    if (vendor_id != aic78_vendor_id) return report(failure::wrong_vendor, vendor_id);
    if (!read_key(device_key, number, device.device_id, failure::no_device_key)) return test_failed;
    if (std::ranges::count(aic78_device_ids, device.device_id) == 0)
        return report(failure::wrong_device, device.device_id);
    // The index is not looked up when the revision is missing, so one adapter reports one missing
    // key at most.
    return passed_if(read_key(revision_key, number, device.revision, failure::no_revision_or_index_key) &&
                     read_key(index_key, number, device.device_index, failure::no_revision_or_index_key));
}

// The number is not needed here, but every step has the same signature so that aic78_identify can
// run them from one list.
TestResult locate(Aic78Device& device, int) {
    const auto location = aic78_pci_find_device(aic78_vendor_id, device.device_id, device.device_index);
    if (!location)
        return report(failure::device_not_found, aic78_vendor_id, device.device_id, pci_status, pci_failed);
    device.location = *location;
    return test_passed;
}

TestResult fetch_io_base(Aic78Device& device, int) {
    // A base that cannot be read and a base of 0 end in the same failure, which keeps 0 free to
    // mean not known.
    device.io_base = read_io_base(device.location).value_or(0);
    return device.io_base != 0 ? test_passed : report(failure::no_io_base);
}

TestResult check_memory_base(Aic78Device& device, int number) {
    if (aic78_pci_read_word(device.location, memory_base_register)) return test_passed;
    return report(failure::no_memory_base, number);
}

TestResult check_irq(Aic78Device& device, int) {
    if (aic78_pci_read_byte(device.location, pci_interrupt_line_register)) return test_passed;
    return report(failure::no_irq);
}

TestResult check_revision(Aic78Device& device, int) {
    const auto revision = aic78_pci_read_byte(device.location, pci_revision_register);
    if (!revision) return report(failure::no_revision);
    return *revision == device.revision ? test_passed
                                        : report(failure::wrong_revision, device.revision, *revision);
}

TestResult aic78_identify() {
    uint16_t count;
    // A count of 0 is accepted: no step has anything to do, and the device list is empty.
    if (!kolmu_param_int(count_key, count) || count > std::size(devices))
        return report(failure::bad_device_count);
    // Set before the steps run, so after a failure aic78_devices still returns this many entries,
    // some of them perhaps only partly filled.
    aic78_device_count = count;
    // Each step covers all adapters before the next begins. With two adapters, both are read from
    // the package before either is looked for. The order is fixed by the data: locate needs the
    // IDs and the index, and the later steps need the location.
    for (const auto step :
         {read_expectations, locate, fetch_io_base, check_memory_base, check_irq, check_revision}) {
        for (int number = 0; number < count; ++number) {
            if (step(devices[number], number) != test_passed) return test_failed;
        }
    }
    return test_passed;
}

void record_adapter(int number, uint16_t device_id, uint16_t index, PciLocation location) {
    const auto record = [&](const char* key_format, uint16_t value) {
        // The same key formats are read back by read_expectations, so a change to one must suit
        // both.
        kolmu_write_int(selfsense_file, ShortText(key_format, number), value, Radix::hex);
    };
    record(vendor_key, aic78_vendor_id);
    record(device_key, device_id);
    record(index_key, index);
    const auto revision = aic78_pci_read_byte(location, pci_revision_register);
    if (!revision && verbose) {
        kolmu_print(MSG_ERROR, "REVSISION LEVEL %x BUS %x FUNDEVNUM %x \n", 0, pci_bus_of(location),
                    location & 0xFF);
    }
    // A revision that could not be read is recorded as 0, so the adapter still has all four keys.
    record(revision_key, revision.value_or(0));
}

}  // namespace

std::span<Aic78Device> aic78_devices() { return {devices, aic78_device_count}; }

TestResult aic78_init_controller() {
    // A failed step has already reported its own cause; this adds that initialisation as a whole
    // has failed.
    return aic78_identify() == test_passed ? test_passed : report(failure::initialisation);
}

TestResult aic78_self_sense() {
    int count = 0;
    for (const uint16_t device_id : aic78_device_ids) {
        for (uint16_t index = 0; index < adapters_per_id; ++index) {
            // Most IDs and indices may well be absent while probing, so a failed search stays
            // quiet here. Messages are switched on again straight afterwards for other callers.
            find_errors_shown = false;
            const auto location = aic78_pci_find_device(aic78_vendor_id, device_id, index);
            find_errors_shown = true;
            // Numbers are given only to adapters found, so they have no gaps: the first hit gets
            // 00 and the next 01, whatever their device IDs.
            if (location) record_adapter(count++, device_id, index, *location);
        }
    }
    if (count == 0) return report(failure::no_devices);

    kolmu_write_string(display_file, "ADAPTEC", "Found");
    kolmu_write_int(display_file, "ADAPTEC Devices ", count, Radix::decimal);
    trace_progress("Autosense found %x Devices \n", count);
    // The self-sense file gets the count in hex like its other values, while the display shows it
    // in decimal.
    kolmu_write_int(selfsense_file, count_key, count, Radix::hex);
    return test_passed;
}

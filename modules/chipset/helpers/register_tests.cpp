/*
 * Tests configuration registers by saving each one, writing to it, judging what reads back and
 * restoring it. The results for registers and chips are or-ed together, so one failure does not
 * keep the rest from being tested. The revision check and the sweep work differently: they write
 * nothing and stop at the first failure. Register access goes through the checked PCI calls, whose
 * failures show in pci_error.
 */
#include "modules/chipset/helpers/register_tests.h"

#include "modules/chipset/helpers/messages.h"
#include "modules/chipset/helpers/pci_access.h"
#include "modules/chipset/helpers/revision_lists.h"

namespace {

constexpr uint32_t test_patterns[] = {0xFFFFFFFF, 0x00000000, 0x11111111, 0xA5A5A5A5, 0x55555555, 0xAAAAAAAA};

constexpr uint8_t devices_per_bus = 32;
// A read that no device answers gives all ones.
constexpr uint32_t no_device = 0xFFFFFFFF;
constexpr uint8_t mass_storage_class = 0x1;
constexpr uint16_t sweep_end = 0xFC;
// Storage controllers keep data ports above this, where a read has an effect.
constexpr uint16_t mass_storage_sweep_end = 0x50;

TestResult report_default(ErrorBlock block, const DefaultRegister& entry, uint32_t expected,
                          uint32_t received) {
    // The received value is cut to the mask, so that it can be compared with the expected one in
    // the printout.
    return chip_report_error(block.numbered(chipset_module.wrong_default_error), chipset_module.chip_name,
                             entry.name, entry.offset, expected, received & entry.mask);
}

// Judges two things: the value found before the write, and whether the write took. A register can
// fail both and is then reported twice.
TestResult test_default(PciLocation chip, const DefaultRegister& entry) {
    const auto value = save_register(chip, entry.offset);
    if (!value) return test_failed;
    // Flips the masked bits alone: 12345612h with the mask FFh becomes 123456EDh.
    const uint32_t complement = *value ^ entry.mask;
    pci_write_checked(chip, entry.offset, complement);
    const uint32_t read_back = pci_read_checked(chip, entry.offset);
    // A register that kept its value needs no restoring write. After a failed read its state is
    // unknown, so it is restored.
    if (read_back == *value && !pci_call_failed()) {
        forget_last_register();
    } else {
        restore_last_register();
    }

    TestResult result = test_passed;
    // `expected` must lie within the mask, or no value could match: with the mask F0h, an expected
    // 12h would fail on every chip.
    if (entry.expected != 0 && (*value & entry.mask) != entry.expected)
        result = report_default(error::wrong_default, entry, entry.expected, *value);
    if (read_back == complement)
        result = report_default(error::default_overwritten, entry, *value & entry.mask, read_back);
    return result;
}

TestResult test_writable(PciLocation chip, const WritableRegister& entry) {
    const auto saved = save_register(chip, entry.offset);
    if (!saved) return test_failed;
    TestResult result = test_passed;
    uint32_t current = *saved;
    for (const uint32_t pattern : test_patterns) {
        const uint32_t expected = pattern & entry.mask;
        // Bits outside the mask are written back as last read. With the mask 0Fh, 1230h in the
        // register and the pattern A5A5A5A5h, 1235h is written.
        pci_write_checked(chip, entry.offset, expected | (current & ~entry.mask));
        const uint32_t read_back = pci_read_checked(chip, entry.offset);
        // The bits outside the mask are live: what a failed read gave must not be written into them.
        if (!pci_call_failed()) current = read_back;
        // A mismatch does not end the loop, so one register can give a report for each pattern.
        if ((read_back & entry.mask) == expected) continue;
        result = chip_report_error(error::pattern_not_stored, chipset_module.chip_name, entry.name,
                                   entry.offset, expected, read_back);
    }
    // One restore undoes all the patterns, because the value was saved before the first of them.
    restore_last_register();
    return result;
}

// The lists are checked against each other before the chip is. A revision found in both fails the
// test, whatever revision the chip has.
TestResult check_revision(uint16_t revision) {
    const RevisionLists lists = read_revision_lists();
    for (const uint16_t entry : lists.allowed) {
        if (entry == RevisionList::empty_entry) break;
        if (lists.not_allowed.holds(entry))
            return chip_report_error(
                error::revision_conflict.numbered(chipset_module.revision_conflict_error), entry);
    }
    if (lists.accept(revision)) return test_passed;
    return chip_report_error(error::revision_refused.numbered(chipset_module.revision_refused_error),
                             chipset_module.chip_name, revision);
}

void sweep_device(uint8_t bus, uint8_t device) {
    const PciLocation location = pci_location(bus, device);
    const uint32_t identity = pci_read_checked(location, pci_vendor_id_register);
    if (pci_error || identity == no_device) return;
    // The class code is the upper half of the dword that has the revision in its lowest byte.
    // 01018A02h gives 0101h, whose upper byte 1 means mass storage, and the sweep then ends before
    // 50h.
    const uint16_t class_code = pci_read_checked(location, pci_revision_register) >> 16 & 0x0FFF;
    trace("Vendor ID: %04X Device ID: %04X\n", identity & 0xFFFF, identity >> 16);
    trace("Class Code: %04X\n", class_code);
    trace("Device Number: %02X  Bus Number: %02X\n\n", device, bus);

    const uint16_t end = class_code >> 8 == mass_storage_class ? mass_storage_sweep_end : sweep_end;
    // The values are dropped; the sweep only asks whether the BIOS can read them.
    for (uint16_t offset = 0; offset < end && !pci_error; offset += 4) pci_read_checked(location, offset);
}

}  // namespace

TestResult test_default_regs(const Chip& chip, std::span<const DefaultRegister> table) {
    TestResult result = test_passed;
    for (const DefaultRegister& entry : table) {
        // Where the identity lies at 00h, 04h is the ordinary command register.
        if (entry.offset == pci_command_register && !chip.identity_at_04h) continue;
        result |= test_default(chip.location, entry);
    }
    return result;
}

TestResult test_writable_regs(const Chip& chip, std::span<const WritableRegister> table) {
    TestResult result = test_passed;
    for (const WritableRegister& entry : table) result |= test_writable(chip.location, entry);
    return result;
}

TestResult test_each_chip(const ChipTable& chips, TestResult (*test)(const Chip&)) {
    TestResult result = test_passed;
    for (const Chip& chip : chips) {
        trace("Testing %s controller number %02XH\n", chipset_module.chip_name, chip.device());
        result |= test(chip);
    }
    return result;
}

// The return type keeps the lowest byte: 06000005h gives revision 05h.
uint8_t read_revision(const Chip& chip) { return pci_read_checked(chip.location, pci_revision_register); }

// `line` is used as a format and must have one integer conversion. An empty table passes.
TestResult test_revisions(const ChipTable& chips, const char* line) {
    for (const Chip& chip : chips) {
        const uint8_t revision = read_revision(chip);
        if (line) kolmu_print(MSG_DETAIL, line, revision);
        if (check_revision(revision) != test_passed) return test_failed;
    }
    return test_passed;
}

TestResult pci_sweep_test() {
    const uint8_t last_bus = pci_check_present();
    // `bus` is an int because last_bus can be 255: a uint8_t would wrap to 0 and the loop would
    // not end. After a failure the remaining buses go by without a read.
    for (int bus = 0; bus <= last_bus; ++bus) {
        for (uint8_t device = 0; device < devices_per_bus && !pci_error; ++device) sweep_device(bus, device);
    }
    return passed_if(!pci_error);
}

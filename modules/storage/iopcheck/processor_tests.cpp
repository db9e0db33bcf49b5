/*
 * Tests the x470 and the module's status register. The revision test and the self-test first find
 * the chip with require_x470. The battery and port tests first open the host window with
 * map_sram_and_status, while the bus scan needs neither. Tests that change a register put the old
 * value back before they report, through restore_registers or from a local copy.
 */
#include "modules/storage/iopcheck/processor_tests.h"

#include "common/allowed_list.h"
#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/qdm.h"
#include "modules/storage/iopcheck/x470.h"
#include "runtime/poll.h"

namespace {

constexpr AllowedListCheck revision_lists = {
    .keys = {"x470_rev_allowed_%02d", "x470_rev_not_allowed_%02d"},
    .both_lists = Error::both_revision_lists,
    .in_not_allowed_list = Error::revision_in_not_allowed_list,
    .not_in_allowed_list = Error::revision_not_in_allowed_list,
    .entry_line = " = %02Xh\n",
    .actual_line = "Actual X470 Revision = %02Xh\n",
};

constexpr uint8_t devices_per_bus = 32;
constexpr uint8_t mass_storage_class = 0x01;
constexpr uint16_t storage_registers_end = 0x50;
constexpr uint16_t registers_end = 0xFC;
constexpr uint16_t self_test_poll_ticks = 3;
constexpr double self_test_seconds = 2.0;

// An absent device counts as a success: a read that no device answers gives all ones, and there is
// nothing more to read. False means that a PCI BIOS call failed on a device that did answer.
bool read_device(PciLocation location) {
    const uint32_t class_and_revision = pcibios_read_dword(location, pci_revision_register);
    if (class_and_revision == UINT32_MAX) return true;
    if (verbose) {
        const uint32_t identity = pcibios_read_dword(location, pci_vendor_id_register);
        trace("Vendor ID: %04X Device ID: %04X\nClass Code: %04X\nDevice Number: %02X  Bus Number: %02X\n\n",
              identity & 0xFFFF, identity >> 16, class_and_revision >> 16 & 0xFFF, pci_device_of(location),
              pci_bus_of(location));
    }
    // Reading the upper registers of a storage controller can disturb it.
    const uint16_t end =
        class_and_revision >> 24 == mass_storage_class ? storage_registers_end : registers_end;
    // The bound is excluded, so the last dword read is at 4Ch for mass storage and at F8h for
    // other classes. The values are dropped; pci_failed alone decides.
    for (uint16_t offset = 0; offset < end; offset += 4) {
        pcibios_read_dword(location, offset);
        if (pci_failed) return false;
    }
    return true;
}

}  // namespace

TestResult check_revision() {
    if (!require_x470()) return test_failed;
    // Only the low four bits are compared with the lists, so a dword that ends in A3h counts as
    // revision 3.
    return check_allowed_lists(revision_lists,
                               pcibios_read_dword(x470_location, pci_revision_register) & 0x0F);
}

TestResult scan_pci_bus() {
    const uint8_t last_bus = flat_pci_present();
    if (pci_call_failed()) return report_test_error(Error::no_pci_bios);
    // An int, because last_bus may be 255: a uint8_t counter would wrap to 0 there and the loop
    // would not end.
    for (int bus = 0; bus <= last_bus; ++bus) {
        for (uint8_t device = 0; device < devices_per_bus; ++device) {
            if (!read_device(pci_location(bus, device))) return test_failed;
        }
    }
    return test_passed;
}

TestResult run_self_test() {
    if (!require_x470()) return test_failed;
    // This save and the next fill both slots of saved_registers, so nothing more may be saved
    // before restore_registers has run.
    x470_atu_configuration.write(save_register(x470_atu_configuration) | atu_self_test_enable);
    x470_self_test.write(save_register(x470_self_test) | self_test_start);
    kolmu_delay(self_test_poll_ticks);

    uint8_t code;
    const Timeout limit(self_test_seconds);
    // A zero code does not pass while the start bit is still set. The last code read stays in
    // `code`, so a timeout can report it.
    const bool passed = poll_until(limit, [&] {
        const uint32_t state = x470_self_test.read();
        code = state >> self_test_code_shift & 0x0F;
        kolmu_delay_within(self_test_poll_ticks, limit);
        return code == 0 && !(state & self_test_start);
    });
    restore_registers();
    return passed ? test_passed : report_test_error(Error::self_test, code);
}

TestResult check_battery() {
    constexpr const char* states[] = {"Battery Absent", "Charge Complete", "Fast Charging",
                                      "Fast Charge Pending"};
    if (!map_sram_and_status()) return test_failed;
    const uint32_t saved = read_module_status();
    write_module_status(saved & ~status_port_bit1);
    read_module_status();
    // Two bits, so the index stays within the four names: a status of 08h gives 2, "Fast
    // Charging".
    const uint8_t state = battery_state(read_module_status());
    write_module_status(saved);
    kolmu_print(MSG_PROGRESS, "Battery Status: %s.\n", states[state]);
    return state != 0 ? test_passed : report_test_error(Error::no_battery);
}

TestResult test_status_port() {
    if (!map_sram_and_status()) return test_failed;
    const uint32_t saved = read_module_status();
    uint32_t status = saved;
    uint32_t bits = 0;
    // A full pass leaves `bits` at 4, above status_port_bits; a break leaves the value that
    // failed, 0 to 3, for the report.
    for (; bits <= status_port_bits; ++bits) {
        // From 1 to 2 by way of 0: only one bit changes at a time.
        if (bits == 2) write_module_status(status & ~status_port_bits);
        write_module_status((status & ~status_port_bits) | bits);
        status = read_module_status();
        if ((status & status_port_bits) != bits) break;
    }
    write_module_status(saved);
    return bits > status_port_bits ? test_passed : report_test_error(Error::port, bits, status & 0xFF);
}

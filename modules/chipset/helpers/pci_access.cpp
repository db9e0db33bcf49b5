/*
 * Reads and writes configuration dwords through the PCI BIOS, and keeps a stack of the registers
 * that tests have changed. save_register pushes the old value and the restore functions pop it,
 * the latest first. A failing checked read or write sets pci_error and is then printed, suppressed
 * or held, depending on the running test, the program's policy and whether a PciReportsHeld
 * exists.
 */
#include "modules/chipset/helpers/pci_access.h"

#include "modules/chipset/helpers/messages.h"

bool pci_error;

namespace {

struct SavedRegister {
    PciLocation chip;
    uint16_t offset;
    uint32_t value;
};

SavedRegister saved_registers[most_saved_registers];
size_t saved_count;

struct Failure {
    const ErrorBlock* block;
    PciLocation chip;
    uint8_t status;
    bool carry;
};

// Each register can fail once when it is changed and once when it is restored.
Failure held_failures[2 * most_saved_registers];
size_t held_count;
bool holding_reports;

void report(const Failure& failure) {
    chip_report_error(*failure.block, pci_device_of(failure.chip), pci_bus_of(failure.chip), failure.status,
                      failure.carry);
}

void report_failure(const ErrorBlock& block, PciLocation chip) {
    // Set before the self-sense exit below, so that callers see even an unprinted failure.
    pci_error = true;
    if (test_number == self_sense_test && chipset_module.pci_failures != PciFailures::always_reported) return;
    // Status and carry are copied now, because a held report is printed after further BIOS calls.
    // The block is kept by address and so must outlive the hold, as the constants in messages.h
    // do.
    const Failure failure = {&block, chip, pci_status, pci_failed};
    if (!holding_reports) {
        report(failure);
    } else if (held_count < std::size(held_failures)) {
        held_failures[held_count++] = failure;
    }
}

void exit_if_fatal() {
    if (test_number != self_sense_test && chipset_module.pci_failures == PciFailures::fatal_after_self_sense)
        fail_and_exit();
}

}  // namespace

// The value comes back even after a failed call, so the caller must ask pci_call_failed or
// pci_error before relying on it.
uint32_t pci_read_checked(PciLocation chip, uint16_t offset) {
    const uint32_t value = pcibios_read_dword(chip, offset);
    if (pci_call_failed()) {
        report_failure(error::pci_read_failed, chip);
        exit_if_fatal();
    }
    return value;
}

// Never exits, unlike the read: chipset_cleanup restores registers through here, and an exit would
// start the cleanup again from within.
void pci_write_checked(PciLocation chip, uint16_t offset, uint32_t value) {
    pcibios_write_dword(chip, offset, value);
    if (pci_call_failed()) report_failure(error::pci_write_failed, chip);
}

PciReportsHeld::PciReportsHeld() {
    holding_reports = true;
    held_count = 0;
}

PciReportsHeld::~PciReportsHeld() {
    holding_reports = false;
    for (const Failure& failure : std::span(held_failures, held_count)) report(failure);
}

uint8_t pci_check_present() {
    const uint8_t last_bus = flat_pci_present();
    // During self-sense a missing BIOS is not reported and leaves pci_error as it was.
    if (pci_failed && test_number != self_sense_test) {
        pci_error = true;
        chip_report_error(error::no_pci_bios);
        exit_if_fatal();
    }
    return last_bus;
}

std::optional<uint32_t> save_register(PciLocation chip, uint16_t offset) {
    // A change that could not be undone is never made.
    if (saved_count == std::size(saved_registers)) {
        pci_error = true;
        return {};
    }
    const uint32_t value = pci_read_checked(chip, offset);
    if (pci_call_failed()) return {};
    saved_registers[saved_count++] = {chip, offset, value};
    return value;
}

// Bits in both masks end up set. With 33h in the register, clearing 33h and setting 11h writes
// 11h.
void change_register(PciLocation chip, uint16_t offset, uint32_t clear, uint32_t set) {
    if (const auto value = save_register(chip, offset))
        pci_write_checked(chip, offset, (*value & ~clear) | set);
}

void restore_last_register() {
    if (saved_count == 0) return;
    // The count drops before the write, so an entry whose restore fails is not tried again and
    // restore_registers comes to an end.
    const SavedRegister& saved = saved_registers[--saved_count];
    pci_write_checked(saved.chip, saved.offset, saved.value);
}

void restore_registers() {
    while (saved_count > 0) restore_last_register();
}

void forget_last_register() {
    if (saved_count > 0) --saved_count;
}

/*
 * Finds the ZMB bridges and reads their shared registers through the PCI BIOS. sreg_count_bridges
 * fills the location table that the other routines index, so it has to run first. Reading a block
 * rewrites the view bit in bridge 0, which is why save_gmr1 belongs before the first read and
 * restore_gmr1 after the last.
 */
#include "modules/chipset/brgregs/zmb.h"

#include "build_settings.h"
#include "common/pci_bios.h"
#include "modules/chipset/brgregs/messages.h"

namespace {

constexpr int most_bridges = 5;
constexpr uint8_t zmb_gmr1_register = 0x52;
constexpr uint8_t gmr1_zma_view = 0x04;

struct OwnBits {
    uint8_t offset;
    uint8_t bits;
};
// GMR1 is listed because sreg_set_view itself changes bit 0x04 there, which would otherwise show
// up as a miscompare.
constexpr OwnBits bits_not_shared[] = {{0x50, 0x01}, {zmb_gmr1_register, gmr1_zma_view}, {0x56, 0x0F}};

int zmb_count;
PciLocation locations[most_bridges];
uint8_t saved_gmr1[most_bridges];
bool gmr1_saved;

TestResult read_register(int bridge, uint8_t offset, uint8_t& value) {
    value = pcibios_read_byte(locations[bridge], offset);
    return pci_status == 0 ? test_passed : report_test_error(Error::read_failed, bridge, offset, pci_status);
}

// Always acts on bridge 0, whichever bridge is read next, and keeps the other GMR1 bits.
TestResult sreg_set_view(View view) {
    uint8_t gmr1;
    if (read_register(0, zmb_gmr1_register, gmr1) != test_passed) return test_failed;
    pcibios_write_byte(locations[0], zmb_gmr1_register,
                       view == View::zma ? gmr1 | gmr1_zma_view : gmr1 & ~gmr1_zma_view);
    return pci_status == 0 ? test_passed
                           : report_test_error(Error::write_failed, 0, zmb_gmr1_register, pci_status);
}

}  // namespace

int sreg_count_bridges() {
    zmb_count = 0;
    // The limit is tested first, so a sixth bridge is never written past the table.
    while (zmb_count < most_bridges &&
           pcibios_find_device(settings::chipset_vendor_id, settings::zmb_device_id, zmb_count,
                               locations[zmb_count])) {
        ++zmb_count;
    }
    return zmb_count;
}

TestResult save_gmr1() {
    for (int i = 0; i < zmb_count; ++i) {
        if (read_register(i, zmb_gmr1_register, saved_gmr1[i]) != test_passed) return test_failed;
    }
    // Set only after the loop has read each bridge, so a save that broke off does not enable a
    // restore.
    gmr1_saved = true;
    return test_passed;
}

void restore_gmr1() {
    if (!gmr1_saved) return;
    for (int i = 0; i < zmb_count; ++i) pcibios_write_byte(locations[i], zmb_gmr1_register, saved_gmr1[i]);
    gmr1_saved = false;
    trace("  GMR1 value restored.\n");
}

TestResult sreg_read_block(int bridge, View view, SharedRegisters& block) {
    if (sreg_set_view(view) != test_passed) return test_failed;
    TestResult result = test_passed;
    for (size_t i = 0; i < block.size(); ++i)
        result |= read_register(bridge, first_shared_register + i, block[i]);
    // Register 0x56 is index 6 of the block; its mask 0x0F turns 0xAF into 0xA0.
    for (const OwnBits& own : bits_not_shared) block[own.offset - first_shared_register] &= ~own.bits;
    return result;
}

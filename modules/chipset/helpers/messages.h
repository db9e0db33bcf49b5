// The error blocks of the shared chipset tests. Those with number 0 get theirs from the program.
#pragma once

#include "modules/chipset/helpers/chipset_module.h"

namespace error {

constexpr ErrorBlock test_out_of_range = {0x001, Title::plain, "Test number out of range.\n"};
// run_probing_test puts its caller's number in place of the 0.
constexpr ErrorBlock no_buffer_memory = {0, Title::plain, "Memory allocation error.\n"};

// Takes device, bus, status and carry, in the order in which `report` in pci_access.cpp passes
// them. The carry is a bool, so it prints as 00 or 01 here and as a single digit in the write
// message.
constexpr ErrorBlock pci_read_failed = {0x003, Title::padded,
                                        "BIOS error reading device 0x%X on bus 0x%X\n"
                                        "INT 0x1A, AH=0xB1, AL=0x0A failed.\n"
                                        "Expected: AH = 0x00, Carry flag = 0\n"
                                        "Received: AH = 0x%02X, Carry flag = %02X\n"};
constexpr ErrorBlock pci_write_failed = {0x004, Title::padded,
                                         "BIOS error writing to device 0x%X on bus 0x%X\n"
                                         "INT 0x1A, AH=0xB1, AL=0x0D failed.\n"
                                         "Expected: AH = 0x00, Carry flag = 0\n"
                                         "Received: AH = 0x%2.2X, Carry flag = %X\n"};
constexpr ErrorBlock no_pci_bios = {0x005, Title::padded, "PCI BIOS not detected.\n"};

// Takes the chip's name, the register's name, its offset, the expected value and the received one.
// report_default fills in the program's own number.
constexpr ErrorBlock wrong_default = {
    0, Title::padded,
    "Incorrect value read from %s register.\n"
    "Register Name: %s\nRegister Offset: %02XH\nExpected: %08lXH\nReceived: %08lXH\n"};
// Shares the text above, so both must go on taking the same five arguments; only the title's
// ending differs.
constexpr ErrorBlock default_overwritten = {0, Title::plain, wrong_default.lines};
// Has its own text because the offset is printed without the H. The received value is the whole
// dword, not just the tested bits.
constexpr ErrorBlock pattern_not_stored = {
    0x002, Title::padded,
    "Incorrect value read from %s register.\n"
    "Register Name: %s\nRegister Offset: %02X\nExpected: %08lXH\nReceived: %08lXH\n"};

// Takes the one revision that stands in both lists.
constexpr ErrorBlock revision_conflict = {
    0, Title::plain,
    "Invalid revision configuration parameters.\nCheck parameters for revision level %04X\n"};
constexpr ErrorBlock revision_refused = {0, Title::plain, "Invalid %s revision level of %04X.\n"};

// Takes the segment and offset that run_phase passes. That function uses a phase's block as it is,
// so the number must be filled in when the phase is set up.
constexpr ErrorBlock protected_area_written = {
    0, Title::padded, "Successful memory write to protected area.\nSegment: %04XH  Offset: %04XH\n"};

}  // namespace error

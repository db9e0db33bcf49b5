// The host-bridge module's own error blocks. A number means something only together with its test.
#pragma once

#include "modules/chipset/helpers/messages.h"

namespace error {

// A bare number, because run_probing_test takes it in place of a block when it has no memory to
// work with.
constexpr uint16_t no_memory_for_attribute_test = 0x001;
// Takes over the text of the shared block and changes just the number.
constexpr ErrorBlock read_only_block_written = protected_area_written.numbered(0x002);
constexpr ErrorBlock read_write_block_unwritten = {
    0x006, Title::padded,
    "Unsuccessful memory write to non-protected area.\nSegment: %04XH  Offset: %04XH\n"};

constexpr ErrorBlock less_than_16m = {0x001, Title::plain,
                                      "Subtest requires a minimum memory size of 16MB.\n"};
constexpr uint16_t no_memory_for_hole_test = 0x002;
// Raised when the block changed although the hole was on; `hole_stays` is for a block that did not
// change with the hole off.
constexpr ErrorBlock hole_leaks = {
    0x006, Title::plain, "Successful memory write to protected area.\nLinear DRAM address: %06lXH\n"};
constexpr ErrorBlock hole_stays = {
    0x007, Title::plain, "Unsuccessful memory write to non-protected area.\nLinear DRAM address: %06lXH\n"};

// Has the same number as `no_tsc`, and both belong to the deturbo test, so the text tells them
// apart.
constexpr ErrorBlock no_work_buffer = {0x001, Title::padded, "Memory Allocation Error.\n"};
constexpr ErrorBlock no_tsc = {0x001, Title::padded, "Time Stamp Counter not detected.\n"};
// Raised when the cached count, less the tolerance, is not above the uncached one.
constexpr ErrorBlock not_slower = {0x002, Title::padded, "Slow speed emulation failed.\n"};

// The placeholder takes the parameter's key, such as BANK_2_TYPE.
constexpr ErrorBlock missing_parameter = {0x001, Title::plain, "Configuration parameter %s not found.\n"};
// Arguments are the bank, then the package's value, then the chip's. `wrong_bank_type` keeps that
// order but takes names instead of numbers.
constexpr ErrorBlock wrong_bank_size = {0x002, Title::plain,
                                        "Expected bank size differs from actual size.\n"
                                        "Cfg Paramter: BANK_%1d_SIZE\nExpected: %d MB\nActual: %d MB\n"};
constexpr ErrorBlock wrong_bank_type = {0x006, Title::plain,
                                        "Configuration bank type differs from actual type.\n"
                                        "Cfg Parameter: BANK_%1d_TYPE\nExpected: %s \nActual: %s \n"};
// Shows the two-bit field values as numbers, since the model has no names for them.
constexpr ErrorBlock wrong_integrity_type = {
    0x007, Title::plain,
    "Configuration type differs from actual type.\n"
    "Cfg Parameter: DRAM_INTEGRITY_TYPE\nExpected Type: %d;  Actual Type: %d \n"};

}  // namespace error

// mccheck's own error blocks. A number means something only together with its test.
#pragma once

#include "modules/chipset/helpers/messages.h"

namespace error {

// Holds the numbers and texts of the errors that the KMC tests report; the values passed to
// chip_report_error after a block fill in its text. Numbers repeat between tests, such as 0x001
// for a wrong count and for a wrong bank size. The format specifiers fix the order and width of
// the values, so a changed text may need its calls changed too.
constexpr ErrorBlock count_missing = {
    0x001, Title::padded,
    "Configuration parameter error.\nCould not find parameter \"number_of_controllers\"\n"};
// Takes the configured count first, then the detected one.
constexpr ErrorBlock wrong_count = {
    0x001, Title::padded,
    "Configuration parameter error.\nConfiguration parameter \"number_of_controllers\" = %d\n"
    "Detected number of KMC controllers = %d\n"};

// A bare number, because run_probing_test is given just that instead of a block.
constexpr uint16_t no_memory_for_attribute_test = 0x002;
// Reuses the block protected_area_written under a number of this module.
constexpr ErrorBlock read_only_block_written = protected_area_written.numbered(0x006);
constexpr ErrorBlock read_write_block_unwritten = {
    0x007, Title::padded,
    "Unable to perform memory write to non-protected area.\nSegment: %04XH  Offset: %04XH\n"};

constexpr ErrorBlock wrong_controller_number = {
    0x002, Title::plain,
    "Base address does not match controller number.\n"
    "Base Address: %02X\nController Number: %02X\nDevice Number: %02X\n"};

constexpr ErrorBlock no_kmc = {0x006, Title::padded,
                               "No KMC devices detected; this test requires an KMC to run\n"};
constexpr ErrorBlock no_page_tables = {
    0x007, Title::padded, "Could not allocate a memory buffer of size 0x%X bytes for Page Tables.\n"};
// Takes seven values: the line, then twice an address in two dwords followed by its data. Address
// 0x100400000 is passed as 1 and 0x00400000 and prints as 0x00000001 00400000.
constexpr ErrorBlock alias_not_read_back = {0x008, Title::padded,
                                            "Cannot access address line %u\n"
                                            "Expected data at address 0x%8.8lX %8.8lX  = 0x%8.8lX\n"
                                            "Actual   data at address 0x%8.8lX %8.8lX  = 0x%8.8lX\n"};
constexpr ErrorBlock alias_missed_memory = alias_not_read_back.numbered(0x009);
constexpr ErrorBlock ascending_mismatch = {
    0x008, Title::padded,
    "Data mismatch while performing an ascending memory comparison\n"
    "Data mismatch at address 0x%8.8lX %8.8lX\nExpected data = 0x%8.8lX\nActual   data = 0x%8.8lX\n"};
constexpr ErrorBlock descending_mismatch = {
    0x009, Title::padded,
    "Data mismatch while performing a descending memory comparison\n"
    "Data mismatch at address 0x%8.8lX %8.8lX\nExpected data = 0x%8.8lX\nActual   data = 0x%8.8lX\n"};

constexpr ErrorBlock xms_allocation_failed = {
    0x020, Title::padded, "XMS memory allocate attempt failed with an error code of 0x%X\n"};
constexpr ErrorBlock no_high_buffer = {0x021, Title::padded,
                                       "Cannot allocate a buffer in high memory of size %lu bytes\n"};
constexpr ErrorBlock xms_release_failed = {0x022, Title::padded,
                                           "XMS memory release attempt failed with an error code of 0x%X\n"};

// Takes the row, the bank, the configured and the actual size, in that order; row and bank rebuild
// the parameter's name as bank_key does.
constexpr ErrorBlock wrong_bank_size = {
    0x001, Title::plain,
    "Expected bank size differs from actual size.\n"
    "Cfg Parameter: KMC%1d_BANK%1d_SIZE\nCfg Parameter Size: %d MEG\nActual Size: %d MEG\n"};

}  // namespace error

/*
 * Supplies the texts behind the module's error reports and the routine that prints a finished
 * error block. error_reporter ties the message table, the module number and print_block together
 * for the common error code. The name lookups turn raw BIOS function and status codes into words
 * for the messages that have a place for them. Printing a block also takes the ECC record out of
 * the environment through hd_previous_ecc, so reporting an error changes state that ecc.cpp
 * depends on.
 */
#include "modules/storage/dskchk/messages.h"

#include "modules/storage/dskchk/ecc.h"
#include "modules/storage/dskchk/settings.h"
#include "runtime/format.h"

namespace {

// The placeholders of an entry must agree in number, type and order with the arguments that
// report_test_error gets for that error; wrong_tag, for instance, takes expected tag, received
// tag, cylinder, head and sector. The order is not the same throughout: checksum shows the actual
// value first, while the miscompare messages start with the expected one. second_ecc has a whole
// earlier ECC record as its last argument.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::checksum, "Checksum miscompare: actual = %08lX, expected = %08lX"},
    {Error::file_open, "%s: %s (from fopen)"},
    {Error::file_write, "%s: %s (from fwrite)"},
    {Error::file_count, "%s: byte transfer inconsistent.\nExpected: %u, Received: %u"},
    {Error::file_close, "%s: %s (from fclose)"},
    {Error::file_read, "%s: %s (from fread)"},
    {Error::file_delete, "Unable to delete DOS test file: %s"},
    {Error::file_switch_missing,
     "This test requires a command line flag:\n/file <partition_table_file name>.PT"},
    {Error::file_extension, "Filename (%s) must have .PT extension"},
    {Error::file_not_found, "File: %s not found."},
    {Error::too_many_defects, "Number of new media defects exceeds limit of %d"},
    {Error::new_defects, "New media defects were found"},
    {Error::capacity,
     "BIOS parameters (Cylinders: %4d, Heads: %4d, Sectors: %4d)\n"
     "inconsistent with MEGABYTE parameter (%d)."},
    {Error::geometry,
     "Parameters do not match\n"
     "BIOS returned: Cylinders: %4d  Heads: %4d  Sectors: %4d\n"
     "Test expected: Cylinders: %4d  Heads: %4d  Sectors: %4d\n"
     "(note: see module section of help file for explanations)"},
    {Error::too_many_corrections, "Corrected ECC errors exceed limit of %d"},
    {Error::bios_at_sector,
     "BIOS function:  0x%.2X - %s\n"
     "     reported:  0x%.2X - %s\n"
     "     location: Cylinder: %d  Head: %d  Sector: %d"},
    {Error::bios, "BIOS function:  0x%.2X - %s\n     reported:  0x%.2X - %s"},
    {Error::disk_miscompare,
     "Disk miscompare: expected %x %x %x %x, received %x %x %x %x\n"
     "     location: Cylinder: %d  Head: %d  Sector: %d Offset: %d"},
    {Error::file_miscompare, "File miscompare, offset %d:\n     expected %x %x %x %x, received %x %x %x %x"},
    {Error::no_matching_drive,
     "No drives found with parameters matching:\nCylinders: %d  Heads: %d  Sectors: %d"},
    {Error::bios_not_on_retry,
     "BIOS function:  0x%.2X - %s\n"
     "     reported:  0x%.2X - %s\n"
     "     location: Cylinder: %d  Head: %d  (no error on retry)"},
    {Error::wrong_tag,
     "Data miscompare: expected 0x%.4X, received 0x%.4X\n"
     "     location: Cylinder: %d  Head: %d  Sector: %d"},
    {Error::bios_at_track,
     "BIOS function:  0x%.2X - %s\n"
     "     reported:  0x%.2X - %s\n"
     "     location: Cylinder: %d  Head: %d"},
    {Error::byte_miscompare, "Disk miscompare: expected %x, received %x\n"},
    {Error::second_ecc, "Second ECC occured at Cylinder: %d  Head: %d  Sector: %d\n%s\n"},
    {Error::bad_zip_drive, "Invalid parameter: \"zip_drive = %s\""},
    {Error::no_zip_media, "ZIP media not detected (%u attempts)"},
    {Error::no_track_buffers, "Not enough memory for the track buffers"},
    {Error::zip_busy, "ZIP drive stays busy (%u seconds)"},
};

// A code and its text. name_of searches the tables entry by entry, so they may have gaps and need
// no order; if a code were listed twice, the first entry would win.
struct CodeName {
    uint8_t code;
    const char* name;
};

// Function codes and status codes overlap, so a code means nothing without its table: 0x10 is the
// ready test here, but an uncorrectable error in status_names.
constexpr CodeName function_names[] = {
    {0x00, "Fixed Disk Reset"},
    {0x01, "Read Fixed Disk Status"},
    {0x02, "Read Sectors"},
    {0x03, "Write Sectors"},
    {0x04, "Verify Sectors"},
    {0x05, "Format Cylinder"},
    {0x08, "Read Drive Parameters"},
    {0x09, "Initialize Drive Parameters"},
    {0x0A, "Read Long Sectors"},
    {0x0B, "Write Long Sectors"},
    {0x0C, "Seek to Cylinder"},
    {0x0D, "Alternate Fixed Disk Reset"},
    {0x10, "Test for Drive Ready"},
    {0x11, "Recalibrate Drive"},
    {0x14, "Controller Internal Diagnostic"},
    {0x15, "Read Fixed Disk Type"},
};

// Status bytes as the BIOS returns them after a disk call. Values without an entry, such as 0x03,
// get the fallback text of hd_status_name.
constexpr CodeName status_names[] = {
    {0x00, "No Error"},
    {0x01, "Invalid function passed in AH or invalid parameter"},
    {0x02, "Address mark not found"},
    {0x04, "Sector not found"},
    {0x05, "Reset failed"},
    {0x07, "Drive parameter activity failed"},
    {0x08, "DMA overrun on operation"},
    {0x09, "Data boundary error"},
    {0x0A, "Bad sector flag detected"},
    {0x0B, "Bad cylinder detected"},
    {0x0D, "Invalid number of sectors on format"},
    {0x0E, "Control data address mark detected"},
    {0x0F, "DMA arbitration level out of range"},
    {0x10, "Uncorrectable ECC or CRC error"},
    {0x11, "ECC corrected data error"},
    {0x20, "Controller failure"},
    {0x40, "Seek operation failed"},
    {0x80, "Time-out"},
    {0xAA, "Drive not ready or not selected"},
    {0xBB, "Undefined error occured"},
    {0xCC, "Write fault on selected drive"},
    {0xE0, "Status error / error register = 0"},
    {0xFF, "Sense operation failed"},
};

// Returns the table's own string or `unknown`, so the result is not null as long as the caller's
// fallback is not. The messages print the code in hex beside the name, so an unlisted code can
// still be identified.
const char* name_of(uint8_t code, std::span<const CodeName> names, const char* unknown) {
    for (const CodeName& entry : names) {
        if (entry.code == code) return entry.name;
    }
    return unknown;
}

// `text` arrives with its arguments already filled in and is printed through %s, so a percent sign
// in it does no harm. The Standard Error Code joins module, test and error number in hex: error 18
// in test 4 gives 00704012.
void print_block(const char* text, uint16_t error) {
    read_module_title(68);
    // A seed of 0 means that no test has drawn one yet, and the line is then left out. Otherwise
    // it lets the same random data be produced again by passing the seed as a parameter.
    const ShortText seed_line(settings.seed != 0 ? "\nRandom number seed = %d" : "", settings.seed);
    // hd_previous_ecc also clears the record and the run's tolerated sector, so an ECC error is
    // shown in one block and the next one counts as a first error again. For second_ecc the record
    // has already gone into `text`, and nothing is added here.
    kolmu_print(MSG_ERROR, "\n*** ERROR %s\n%s%s%s\nStandard Error Code = %03X%02X%03X\n", module_title, text,
                seed_line.text(), hd_previous_ecc(), error_reporter.module_number, test_number, error);
}

}  // namespace

// The module number forms the first three digits of the Standard Error Code. The log line in
// ecc.cpp spells the same number out as text and has to be changed along with it.
const ErrorReporter error_reporter = {
    .module_number = 0x007,
    .messages = error_message_table,
    .message_size = 1024,
    .print_block = print_block,
};

const char* hd_function_name(uint8_t function) {
    return name_of(function, function_names, "Unknown Function");
}

const char* hd_status_name(uint8_t status) {
    return name_of(status, status_names, "Unknown Error Code Returned");
}

/*
 * Holds the text for each error code and prints it as a block with the module title and a standard
 * error code. The shared reporter gets at all of this through `error_reporter`: it finds the
 * format in the table, asks whether to keep silent, and hands the finished text to print_block.
 * The title, test number and random seed are globals, so they must be set before the first report.
 */
#include "modules/processor-memory/memcheck/messages.h"

#include "modules/processor-memory/memcheck/settings.h"

bool silent;

namespace {

// These are macros so that the compiler can join the pieces into one literal: a phase, then a
// width, as in TESTING WORDS.
#define PRESERVING "Error while preserving original memory contents\n"
#define TESTING "Error while testing memory\n"
#define RESTORING "Error while restoring original memory contents\n"
#define RELOCATING "Error while relocating test code for base memory testing\n"

// The formats take the address, the expected value and the actual value, in that order;
// report_kernel_errors passes them so. Swapping two of them here would still compile and would
// print wrong data.
#define MISMATCH(unit, data)                                                                \
    "Memory accessed as " unit "\nFailure based at address 0x%8.8lx\nExpected data = " data \
    "\nActual data   = " data
#define BYTES MISMATCH("BYTES", "0x%2.2x")
#define WORDS MISMATCH("WORDs", "0x%4.4x")
#define DWORDS MISMATCH("DWORDs", "0x%8.8lx")

// Listed in the order of the codes. The conversions in a text settle what a caller of
// mem_report_error has to pass: too_little_xms, for example, wants the bytes available and then
// the bytes required. A text and its callers must change together.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::bad_parameter,
     "Can't find configuration parameter %s\nThis configuration parameter doesn't exist or is invalid"},
    {Error::memory_manager_loaded, "An Extended Memory Manager is loaded that will cause this test to hang"},
    {Error::xms_allocation, "XMS memory allocate attempt failed with an error code of 0x%X"},
    {Error::xms_buffer, "Cannot allocate a buffer in XMS memory of size %lu bytes"},
    {Error::xms_release, "XMS memory release attempt failed with an error code of 0x%X"},
    {Error::parity, "A Parity Error occurred while testing"},
    {Error::base_buffer, "Could not allocate a buffer in base memory of size %u bytes"},
    {Error::preserving_bytes, PRESERVING BYTES},
    {Error::testing_bytes, TESTING BYTES},
    {Error::restoring_bytes, RESTORING BYTES},
    {Error::preserving_words, PRESERVING WORDS},
    {Error::testing_words, TESTING WORDS},
    {Error::restoring_words, RESTORING WORDS},
    {Error::preserving_dwords, PRESERVING DWORDS},
    {Error::testing_dwords, TESTING DWORDS},
    {Error::restoring_dwords, RESTORING DWORDS},
    {Error::relocating_bytes, RELOCATING BYTES},
    {Error::relocating_words, RELOCATING WORDS},
    {Error::relocating_dwords, RELOCATING DWORDS},
    {Error::no_refresh, "Refresh Request in Port 61h was not sensed after 3 seconds"},
    {Error::integrity, "Failed while checking memory for integrity" BYTES},
    {Error::too_little_xms,
     "Only %lu bytes of XMS memory are available\nThis test requires at least %lu bytes of XMS memory to run"},
    {Error::no_plug_and_play, "No Plug-and-Play functions detected in BIOS"},
    {Error::dmi_information, "PnP GET DMI INFORMATION function failed with a status of 0x%2.2x"},
    {Error::dmi_buffer, "Could not allocate a buffer of size %u bytes for DMI structures"},
    {Error::dmi_structure, "PnP GET DMI STRUCTURE function failed with a status of 0x%2.2x"},
    {Error::no_event_log, "DMI Event Log Structure not found"},
    {Error::log_access_method,
     "System Event Log access method 0x04 (GPNV) is not supported by this BIOS\n"
     "Only access method 0x%2.2x is supported"},
    {Error::gpnv_information, "PnP GET GPNV INFORMATION function failed with a status of 0x%2.2x"},
    {Error::gpnv_buffer, "Could not allocate a buffer of size %u bytes for GPNV buffer data"},
    {Error::gpnv_read, "PnP READ GPNV DATA function failed with a status of 0x%2.2x"},
    {Error::old_ecc_events,
     "The test detected ECC Errors in the DMI Event Log before memory testing began\n"
     "The DMI Event Log must be cleared before testing memory\n"
     "The DMI Event Log can typically be cleared in CMOS SETUP, or by\n%s"},
    {Error::ecc_event, "ECC error(s) detected on memory bank %lu"},
};

// The title is padded so that it covers the progress line.
void print_block(const char* text, uint16_t error) {
    // The code is three, two and three hex digits: module 0x004, test 14 and error 15 print as
    // 0040E00F. The ten characters before the title and its 69 columns fill 79.
    kolmu_print(MSG_ERROR, "*** ERROR %-69s\n%s\nStandard Error Code = %03X%02X%03X\n", module_title, text,
                error_reporter.module_number, test_number, error);
    // A seed of 0 counts as no seed and is not shown. Any other is printed so that a failure with
    // random data can be repeated.
    if (random_seed != 0) kolmu_print(MSG_ERROR, "Random number seed = 0x%4.4x\n", random_seed);
}

}  // namespace

// `silent` is passed as a function, so its value is asked for when needed and not fixed when this
// object is built.
const ErrorReporter error_reporter = {
    .module_number = 0x004,
    .messages = error_message_table,
    .message_size = 1024,
    .silent = [] { return silent; },
    .print_block = print_block,
};

// The blanks cover the longest progress text of the pattern tests, 46 characters, and the carriage
// return lets the next output begin at the left edge.
void clear_progress_line() { kolmu_print(MSG_PROGRESS, "%58s\r", ""); }

/*
 * Ties each error number of the module to its text and supplies the reporter that prints them. The
 * table is used through error_reporter, while report_test_out_of_range prints its own block and
 * doesn't look anything up.
 */
#include "modules/storage/iopcheck/messages.h"

namespace {

// The conversions in a text fix the number, order and kind of arguments that the reporting call
// passes. Error::memory, for example, takes a name, a location, the expected value and the actual
// one. A changed text therefore means checking its callers. Errors 12 and 18 share their text but
// remain distinct numbers.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::missing_parameter, "Missing Configuration Parameter: '%s'"},
    {Error::both_revision_lists,
     "Found both %s & %s\nThese parameters are mutually exclusive, configuration file may\n"
     "only have one or the other."},
    {Error::revision_in_not_allowed_list,
     "Detected that the X470 JT revision number is in\n"
     "the X470_REV_NOT_ALLOWED list, specified in the configuration file.\n"
     "X470_REV_NOT_ALLOWED_%d: %xh\tActual Revision: %xh"},
    {Error::revision_not_in_allowed_list,
     "Detected that the X470 JT Revision number is\n"
     "not in the X470_REV_ALLOWED list, specified in the configuration file.\nActual Rev: %xh"},
    {Error::no_processor, "X470 JT Microprocessor not detected."},
    {Error::register_access, "Error accessing x470 register: %lX\nExpected: %02lXh,  Actual: %02lXh"},
    {Error::self_test, "The X470 BIST test result indicates failure.\nBIST Error Code: %Xh"},
    {Error::memory, "QDM %s Memory Access Error at location %lXh\nExpected: %08lXh,  Actual: %08lXh"},
    {Error::flash_checksum, "QDM FLASH checksum error\nExpected: %04Xh,  Actual: %04Xh"},
    {Error::no_pci_bios, "PCI BIOS Not Detected error"},
    {Error::port, "QDM READ/WRITE Port Error\nExpected: %02Xh,  Actual: %02Xh"},
    {Error::no_battery, "QDM Battery Not Detected!"},
    {Error::no_dram, "QDM DRAM NOT Detected!"},
    {Error::size_mismatch, "QDM %s size mismatch.\nExpected: %04lXh,  Actual: %04lXh"},
    {Error::no_module, "QDM NOT Detected Error!"},
    {Error::file_access, "File Access Error.\nUnable to open %s"},
    {Error::bad_register, "Error Accessing %s register at offset %02Xh\nExpected: %08lXh,  Actual: %08lXh"},
    {Error::battery_not_detected, "QDM Battery Not Detected!"},
    {Error::parity_not_generated, "Failure to Generate %s Parity Error at location %02lXh"},
    {Error::parity_error, "%sParity Error Detected at location %02lXh"},
};

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x08E, .messages = error_message_table, .print_block = print_error_block_with_version};

TestResult report_test_out_of_range() {
    // Set first, because both the printed code and the reported number are taken from it.
    test_number = 0xFF;
    // The code joins module, test and error in hexadecimal: 08E, FF and 001 print as 08EFF001.
    kolmu_print(MSG_ERROR, "*** ERROR %s\nTest number out of range.\nStandard Error Code = %03X%02X%03X\n",
                module_title, error_reporter.module_number, test_number, 1);
    kolmu_report_error(test_number);
    return test_failed;
}

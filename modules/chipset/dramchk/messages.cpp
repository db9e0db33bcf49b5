/*
 * Holds dramchk's error texts and the layout in which they are printed. The shared reporting code
 * finds both through error_reporter: the table gives the text for an error number, and print_block
 * puts the title and the standard error code around the finished text. The arguments of each
 * report must fit the conversions in its text.
 */
#include "modules/chipset/dramchk/messages.h"

namespace {

// pci_access_failed shows the order that matters: verb, device, bus, function, AH status, carry
// flag, just as dmc_read_config passes them.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::missing_parameter,
     "Can't find configuration parameter %s\nThis configuration parameter doesn't exist or is invalid"},
    {Error::device_not_found,
     "BIOS indicates the PCI device with VENDOR ID 0x%4.4x DEVICE ID 0x%4.4x\n   and INDEX 0x%x does not exist\n"
     "INT 0x1A, AH=0xB1, AL=0x02 failed.\n"
     "Expected: AH = 0x00, Carry flag = 0\nActual:   AH = 0x%2.2x, Carry flag = %x"},
    {Error::pci_access_failed,
     "BIOS indicates an error occurred trying to %s PCI device 0x%x on bus 0x%x\n"
     "INT 0x1A, AH=0xB1, AL=0x%2.2x failed.\n"
     "Expected: AH = 0x00, Carry flag = 0\nActual:   AH = 0x%2.2x, Carry flag = %x"},
    {Error::no_controller, "No supported K7150 series memory controller was found"},
    {Error::wrong_bank_size,
     "Expected memory size in bank %u differs from actual size\nExpected size = %u MB\nActual   size = %u MB"},
    {Error::wrong_bank_type,
     "Expected memory type in bank %u differs from actual type\nExpected type = %s\nActual   type = %s"},
    {Error::wrong_controller,
     "Expected K7150 type differs from actual type\nExpected type = %s\nActual   type = %s"},
    {Error::revision_conflict,
     "Configuration parameters indicate that revision 0x%4.4x\n   is both allowed and not allowed."},
    {Error::revision_not_in_allowed_list,
     "Actual %s revision of 0x%4.4x isn't in the list of allowed revisions"},
    {Error::revision_in_disallowed_list,
     "Actual %s revision of 0x%4.4x is in the list of disallowed revisions"},
    {Error::wrong_ecc,
     "Expected SIMM type for ECC support differs from actual detected\nECC Expected = %s\nECC Actual   = %s"},
};

// The code is built in hexadecimal from three digits of module, two of test and three of error.
// Error 11 in test 4 of module 0x064 prints as 0640400B.
void print_block(const char* text, uint16_t error) {
    kolmu_print(MSG_ERROR, "*** ERROR %s\n%s\nStandard Error Code = %03X%02X%03X\n", module_title, text,
                error_reporter.module_number, test_number, error);
}

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x064,
    .messages = error_message_table,
    .message_size = 1024,
    .print_block = print_block,
};

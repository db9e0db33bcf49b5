/*
 * Holds the wording of the module's errors and the layout in which they are printed.
 * error_reporter ties the table, the print function and the module number together, and the table
 * is keyed by the Error codes that the tests pass to report_test_error. The values in such a call
 * must match the placeholders of its text in number, order and type, which nothing here checks.
 */
#include "modules/management/smbmon/messages.h"

#include "common/version.h"
#include "runtime/text.h"

namespace {

// Measured values come before the maximum and the minimum, as in the calls. The temperature uses
// %d because it can be negative. The two pattern mismatches also show the seed, with which the
// same pattern can be drawn again.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid sub-test number (%u)"},
    {Error::no_pci_bios, "PCI BIOS not found"},
    {Error::pci_read_failed, "PCI BIOS read failure"},
    {Error::pci_write_failed, "PCI BIOS write failure"},
    {Error::host_not_found, "TRUX4 PM device not found"},
    {Error::host_revision, "TRUX4 PM revision id not supported"},
    {Error::host_without_base, "SMB base register not initialized by BIOS"},
    {Error::host_not_connected, "SMB interface connection failed, command aborted"},
    {Error::host_not_ready, "SMB host not ready to start command"},
    {Error::device_error, "SMB device error event"},
    {Error::collision, "SMB transaction collision"},
    {Error::killed, "SMB transaction killed by host unexpectedly"},
    {Error::host_timeout, "SMB host timeout while waiting for command"},
    {Error::parameter_missing, "Configuration parameter not found: %s"},
    {Error::parameter_invalid, "Configuration parameter invalid: %s = %s"},
    {Error::wrong_device_id, "Device ID mis-match, expected 0x%02X, found 0x%02X"},
    {Error::register_mismatch, "Data mis-match, register 0x%02X, wrote 0x%02X, read 0x%02X (seed %u)"},
    {Error::ram_mismatch, "Data mis-match, RAM offset 0x%02X, wrote 0x%02X, read 0x%02X (seed %u)"},
    {Error::reading_not_cleared, "Cannot clear content of reg 0x%02X, read 0x%02X"},
    {Error::voltage_out_of_range, "Voltage \"%s\" out-of-range, read %u mV, max %u mV, min %u mV"},
    {Error::temperature_out_of_range, "Temperature out-of-range, read %d F, max %d F, min %d F"},
    {Error::speed_out_of_range,
     "Speed out-of-range at FAN%u, divisor %u\nRead %u rpm, Max %u rpm, Min %u rpm"},
    {Error::chassis_not_cleared, "Cannot complete chassis clear operation"},
    {Error::intrusion_missing, "Did not detect Chassis Intrusion signal"},
    {Error::intrusion_unexpected, "Unexpectly detected Chassis Intrusion signal"},
    {Error::wrong_vid, "Incorrect VID bits value, expected 0x%X, read 0x%X"},
    {Error::violation_unexpected,
     "Unexpectly detected limits violation at comparator \"%s\"\nRead 0x%02X, High 0x%02X, Low 0x%02X"},
    {Error::high_violation_missing,
     "Did not detect HIGH limit violation at comparator \"%s\"\nRead 0x%02X, High 0x%02X, Low 0x%02X"},
    {Error::low_violation_missing,
     "Did not detect LOW limit violation at comparator \"%s\"\nRead 0x%02X, High 0x%02X, Low 0x%02X"},
    {Error::no_reset, "Reset did not occur"},
};

// The code is three hex digits of module, two of test and three of error. With module 0x099, a
// speed error (0x15) in test 6 prints 09906015, and in test 20 the middle digits would be 14.
void print_block(const char* text, uint16_t error) {
    kolmu_print(MSG_ERROR, "*** ERROR %s %s\n%s\nStandard Error Code = %.3X%.2X%.3X\n", module_title,
                find_character(version_text, '=') + 1, text, error_reporter.module_number, test_number,
                error);
}

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x099, .messages = error_message_table, .print_block = print_block};

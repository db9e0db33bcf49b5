/*
 * Supplies the texts and the module number 0x059 that report_test_error uses for brgregs. The
 * arguments of each report must match the conversions of its text in number, order and type.
 */
#include "modules/chipset/brgregs/messages.h"

namespace {

// The miscompare text, for example, takes bridge, register, ZMA value and ZMB value, as
// sreg_compare_bridge passes them.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::no_pci_bios, "PCI BIOS interface not detected.  (error = %02XH)"},
    {Error::missing_parameter_or_switch,
     "Invalid or missing test parameter.\nSpecify \"%s\" in the .PKG file\nor the \"%s\" command line switch."},
    {Error::wrong_count, "Incorrect number of ZMB devices found.\nExpected Count: %d   Number Found: %d"},
    {Error::read_failed, "Unable to read ZMB%d register %02XH (error = %02XH)."},
    {Error::write_failed, "Unable to write ZMB%d register %02XH (error = %02XH)."},
    {Error::count_not_positive, "The number of ZMBs expected must be greater than zero."},
    {Error::miscompare,
     "Shared register miscompare between ZMA and ZMB%d.\nRegister = %02XH   ZMA = %02XH   ZMB = %02XH"},
};

}  // namespace

const ErrorReporter error_reporter = {.module_number = 0x059, .messages = error_message_table};

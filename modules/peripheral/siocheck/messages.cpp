/*
 * Pairs error codes with printf-style texts and exports the table, under module number 0x05B, as
 * this check's error_reporter.
 */
#include "modules/peripheral/siocheck/messages.h"

namespace {

// The placeholders fix what a report has to pass, and in which order: bad_register takes the
// register's index and name, the expected and received values, then a string of bit positions.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::missing_parameter_or_switch,
     "Invalid or missing test parameter.\nSpecify \"%s\" in the .PKG file\nor the \"%s\" command line switch."},
    {Error::missing_parameter, "Invalid or missing test parameter.\nSpecify \"%s\" in the .PKG file."},
    {Error::chip_not_found, "The YUT was not found at port %XH"},
    {Error::both_revision_lists,
     "\"revision_allowed_##\" and \"revision_not_allowed_##\" parameters\n"
     "are mutually exclusive.  Use one set or the other."},
    {Error::revision_not_allowed, "The YUT revision ID %02XH is not allowed."},
    {Error::bad_register,
     "YUT register %02XH (%s) is misconfigured or bad.\n"
     "Expected value: %02XH     Received value: %02XH\n"
     "Bad bit position(s): %s (numbered 7-0, left to right)\n"
     "NOTE:  Known \"don't care\" bits are not listed."},
};

}  // namespace

const ErrorReporter error_reporter = {.module_number = 0x05B, .messages = error_message_table};

/*
 * Supplies the texts for the parallel port test's errors and the means to silence them.
 * error_reporter gives the common reporting code the table and is_quiet. While a first attempt is
 * running under run_with_retry, quiet_flag is set and is_quiet says so. No print_block is named
 * here, so that member keeps its default.
 */
#include "modules/peripheral/lptcheck/messages.h"

// Shared with run_with_retry, which has to lower it again before an error is meant to be seen.
bool quiet_flag;

namespace {

// The placeholders must match the arguments given with each error in number, order and type. The
// wrong_address text, for example, takes the port number, then the expected and the received
// address. Unlike the display test's texts, these do not end in a line break.
constexpr ErrorMessage error_message_table[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::missing_parameter_or_switch,
     "Invalid or missing test parameter.\nSpecify \"%s\" in the .PKG file\nor the \"%s\" command line switch."},
    {Error::missing_parameter, "Invalid or missing configuration file parameter: %s"},
    {Error::port_not_found, "LPT%d was not found."},
    {Error::wrong_address,
     "LPT%d was not found at the correct address.\nExpected Port Address: %04XH\nReceived Port Address: %04XH"},
    {Error::data_miscompare,
     "Timeout!  Data miscompare on data port of LPT%d.\nExpected: %02XH    Received: %02XH"},
    {Error::control_miscompare,
     "Timeout!  Data miscompare on control port of LPT%d.\nExpected: %02XH    Received: %02XH"},
    {Error::bus_floating, "LPT%d bus appears to be floating."},
    {Error::pins_floating,
     "Input pin(s) %s changed and did not return to original\n"
     "values after toggling output pin %d on the parallel port.\nBus may be floating."},
    {Error::pins_open, "Input pin(s) %s expected to be connected\nto output pin %d, but did not respond."},
    {Error::no_active_loopback, "Active loopback not present or not responding."},
    {Error::mode_refused, "Active loopback did not acknowledge entry into selected\nparallel port mode."},
    {Error::ack_not_controlled,
     "ACK status pin cannot be controlled.  Be sure any data or control\n"
     "output pin is connect to ACK pin 10 in the external loopback."},
    {Error::no_interrupt, "Parallel interrupt did not occur."},
    {Error::read_failure, "%s mode read failure.  Expected=%02XH, Received=%02XH"},
    {Error::handshake,
     "Active loopback command handshake error.  This error generally\n"
     "indicates an intermittent parallel port pin."},
};

// Looks at the flag when called, so a change takes effect with the next error.
bool is_quiet() { return quiet_flag; }

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x009, .messages = error_message_table, .silent = is_quiet};

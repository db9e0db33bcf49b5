/*
 * Builds the error_reporter of this program by joining the shared panel messages with its own
 * wording and its own errors.
 */
#include "modules/management/fpcheck/messages.h"

namespace {

// PanelError and Error share one range of numbers, so a new entry needs a number that neither
// uses. The % fields must match the arguments given to report_test_error in order and type.
constexpr ErrorMessage own_messages[] = {
    {PanelError::message_failed,
     "Failed while trying to %s message on the I2C bus.\n"
     "Command(%X) sent to device at I2C address %X. Error Code: %X."},
    {Error::no_nmi_from_pulse, "The I2C NMI Pulse operation failed to generated a NMI.\n"},
    {PanelError::press_not_seen, "%s button closure was not detected."},
    {PanelError::release_not_seen, "%s button open was not detected."},
    {PanelError::switch_closed, "The Chassis %s Switch was closed,\ntest expected it to be open."},
    {PanelError::switch_open, "The Chassis %s Switch was open,\ntest expected it to be closed."},
    {Error::pelo_not_found, "PELO ASIC not found."},
    {Error::no_pci_bios, "PCI BIOS not present."},
    {Error::no_nmi_from_button, "NMI button failed to generate an NMI."},
};

constexpr auto error_message_table = join_messages(panel_messages, own_messages);

}  // namespace

const ErrorReporter error_reporter = {.module_number = 0x065, .messages = error_message_table};

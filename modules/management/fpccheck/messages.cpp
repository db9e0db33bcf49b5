/*
 * Builds the module's error table by joining the texts common to the front panel modules with its
 * own, and publishes it in error_reporter together with the module number and the block printer.
 */
#include "modules/management/fpccheck/messages.h"

#include "modules/management/bmc/messaging.h"

namespace {

// The conversions in each text must match the arguments of its report_test_error call in order and
// type. bad_rom_checksum takes the expected value and then the received one; bmc_refused takes an
// action, a command, a code and a text.
constexpr ErrorMessage own_messages[] = {
    {PanelError::message_failed, message_failure_format},
    {Error::bad_rom_checksum, "Bad FPC ROM Checksum.\nExpected: 0x%X\tReceived: 0x%X\n"},
    {PanelError::press_not_seen, "%s button press was not detected."},
    {PanelError::release_not_seen, "%s button release was not detected."},
    {PanelError::switch_closed, "The %s was closed,\ntest expected it to be open."},
    {PanelError::switch_open, "The %s was open,\ntest expected it to be closed."},
    {Error::eeprom_mismatch,
     "Verification failure with EEPROM byte written.\nEEPROM's addr: %02Xh\tByte's address: %02Xh\n"
     "EXPECTED VALUE: %02Xh\tRECEIVED VALUE: %02Xh"},
    {Error::bmc_not_found, "I2C RAVLUX/BMC Interface not found on the system."},
    {Error::controller_not_found, "Front Panel Controller not found on the I2C bus."},
    {Error::no_nmi, "NMI button failed to generate a system NMI."},
    {Error::bmc_refused, "Failed while trying to %s command(%X) in the BMC.\nError Code: %X : %s"},
};

constexpr auto error_message_table = join_messages(panel_messages, own_messages);

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x078,
    .messages = error_message_table,
    .print_block = print_error_block_with_version,
};

#include "modules/management/psccheck/messages.h"

namespace {

constexpr ErrorMessage error_message_table[] = {
    BOARD_ERROR_MESSAGES("PSC"),
    {Error::threshold_mismatch, "PSC Error Setting Sensor Threshold.\nExpected: %02Xh,  Actual: %02Xh"},
    {Error::event_not_set, "PSC Error Setting Sensor Event.\nExpected: %02Xh,  Actual: %02Xh"},
    {Error::not_detected, "Power Share Controller not detected."},
    {Error::below_threshold,
     "PSC Lower Sensor Threshold Error.\n"
     "Sensor Number: %02Xh,  Sensor Reading: %02Xh, Lower Threshold Value: %02Xh"},
    {Error::bad_rom_checksum, "Power Share Controller ROM Checksum Error.\nExpected: %02Xh,  Actual: %02Xh"},
    {Error::wrong_supply_presence,
     "Power Supply Status Error.\nPower Supply Number: %02d\nExpected Status: %s  Actual Status: %s"},
    {Error::supply_fault, "Power Supply Fault Error.\nPower Supply Number: %02d"},
    {Error::event_byte_mismatch, "PSC Sensor Event Error.\nExpected: %02Xh,  Actual: %02Xh"},
    {Error::checksum_not_allowed,
     "Detected that the PSC ROM checksum is in the\n"
     "PSC_CHECKSUM_NOT_ALLOWED list, specified in the configuration file.\n"
     "PSC_CHECKSUM_NOT_ALLOWED_%d: %xh\tActual Checksum: %02xh"},
    {Error::checksum_not_listed,
     "Detected that the PSC ROM checksum is not in the\n"
     "PSC_CHECKSUM_ALLOWED list, specified in the configuration file.\nActual Checksum: %xh."},
    {Error::above_threshold,
     "PSC Upper Sensor Threshold Error.\n"
     "Sensor Number: %02Xh,  Sensor Reading: %02Xh, Upper Threshold Value: %02Xh"},
};

}  // namespace

const ErrorReporter error_reporter = {.module_number = 0x07C, .messages = error_message_table};

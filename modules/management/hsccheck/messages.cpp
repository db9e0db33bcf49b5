#include "modules/management/hsccheck/messages.h"

#include "modules/management/bmc/messaging.h"

namespace {

constexpr ErrorMessage own_messages[] = {
    {Error::message_failed, message_failure_format},
    {HscError::eeprom_mismatch,
     "Verification failure with EEPROM byte written.\nEEPROM's addr: %02Xh\tByte's address: %02Xh\n"
     "EXPECTED VALUE: %02Xh\tRECEIVED VALUE: %02Xh"},
    {HscError::event_enable_not_set, "Error setting HSC Sensor Event.\nExpected: %02Xh,  Actual: %02Xh"},
    {HscError::threshold_not_set, "Error setting HSC Sensor Threshold.\nExpected: %02Xh,  Actual: %02Xh"},
    {HscError::no_upper_fatal_event,
     "HSC Upper Fatal Threshold error.\nAbsolute Sensor #: %02Xh,  Flags: %02Xh"},
    {HscError::no_upper_warning_event,
     "HSC Upper Warning Threshold error.\nAbsolute Sensor #: %02Xh,  Flags: %02Xh"},
    {HscError::no_lower_fatal_event,
     "HSC Lower Fatal Threshold error.\nAbsolute Sensor #: %02Xh,  Flags: %02Xh"},
    {HscError::no_lower_warning_event,
     "HSC Lower Warning Threshold error.\nAbsolute Sensor #: %02Xh,  Flags: %02Xh"},
    {HscError::bmc_command_failed,
     "Failed while trying to send message to the BMC.\nCommand(%X) sent to BMC at I2C address %X. Error Code: %X."},
    {HscError::bad_sensor_reading,
     "HSC %s Sensor Error.\nSensor Number: %02Xh,  Sensor Reading: %02Xh, %s Value: %02Xh"},
    {HscError::firmware_mode_not_left, "Exit Firmware Transfer Mode Failed."},
    {HscError::firmware_mode_not_entered, "Enter Firmware Transfer Mode Failed."},
};

constexpr auto error_message_table = join_messages(hot_swap_messages, own_messages);

}  // namespace

const ErrorReporter error_reporter = {.module_number = 0x07D, .messages = error_message_table};

#include "modules/management/pbccheck/messages.h"

namespace {

constexpr ErrorMessage error_message_table[] = {
    BOARD_ERROR_MESSAGES("PBC"),
    {Error::cpu_status_mismatch, "PBC Error Setting CPU Status Byte.\nExpected: %02Xh,  Actual: %02Xh"},
    {Error::threshold_mismatch, "PBC Error Setting Sensor Threshold.\nExpected: %02Xh,  Actual: %02Xh"},
    {Error::event_byte_mismatch, "PBC Error Setting Sensor Event.\nExpected: %02Xh,  Actual: %02Xh"},
    {Error::dimm_unexpected, "DIMM memory configuration error.\nDIMM detected in socket #: %02Xh"},
    {Error::dimm_missing, "DIMM memory configuration error.\nDIMM not detected in socket #: %02Xh"},
    {Error::not_detected, "Processor Board Controller not detected."},
    {Error::no_event,
     "Error Generating PBC Sensor Event Message.\nSensor Number: %02Xh,  Threshold Type: %02Xh"},
    {Error::sensor_out_of_range,
     "PBC Sensor Error.\nSensor Number: %02Xh,  Sensor Reading: %02Xh, Threshold Value: %02Xh"},
    {Error::event_not_received, "Error receiving PBC Sensor Event."},
    {Error::sensor_threshold_mismatch,
     "PBC Error Setting Sensor Threshold.\nSensor Mumber %02Xh,  Threshold Type: %02Xh\n"
     "Expected: %02Xh,  Actual: %02Xh"},
    {Error::digital_sensor_set, "PBC Digital Sensor Error.\nSensor Mumber %02Xh,  Sensor Reading: %02Xh"},
};

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x07B,
    .messages = error_message_table,
    .print_block = print_error_block_with_version,
};

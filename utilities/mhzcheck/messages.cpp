#include "common/version.h"
#include "utilities/dmi/dmi_errors.h"

namespace {

constexpr ErrorMessage own_messages[] = {
    {Error::string_not_written, "String verification failed.\n  Expected: %s\n  Received: %s"},
    {Error::chassis_type_not_written,
     "Chassis type verification failed.\n  Expected: 0x%02lX\n  Received: 0x%02lX"},
    {Error::switchboard_not_written,
     "Switchboard verification failed.\n  Expected: 0x%08lX\n  Received: 0x%08lX"},
    {Error::no_event_log,
     "Could not find System Event Log (Type 15) structure.\n"
     "This BIOS version does not appear to support Event Logging."},
    {Error::log_access_method,
     "System Event Log access method 0x%02X not supported.\nOnly access method 04h (via GPNV) is supported."},
    {Error::logged_event,
     "System Event Log record #%d (%02X-%02X-%02X %02X:%02X:%02X)\n"
     "%sEvent Type = 0x%02X, Event Data = 0x%08lX 0x%08lX"},
    {Error::wrong_speed, "I2CMUX register contents EXPECTED: %lu  RECEIVED: %lu"},
    {Error::speed_not_restored,
     "Error while attempting to restore Mux contents.\nMux restore value: %lu   Actual Mux value: %lu."},
};

constexpr auto error_message_table = join_messages(dmi_messages, own_messages);

LIBRARY_VERSION_TEXT const char dmi_library_version[] = "version_number=1.01";

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x089,
    .messages = error_message_table,
    .print_block = print_error_block_with_version,
};

#include "utilities/dmiset/messages.h"

#include <algorithm>

namespace {

constexpr ErrorMessage own_messages[] = {
    {Error::string_not_written,
     "Write string verification failed.\nExpected String: %s\nReceived String: %s"},
    {Error::chassis_type_not_written,
     "Write chassis type verification failed.\nExpected Type: %02lXh\nReceived Type: %02lXh"},
    {Error::switchboard_not_written,
     "Error verifying switchboard write.\nAttempted to write:  0x%08lX\nRead back the value: 0x%08lX"},
    {Error::no_event_log, "Could not find System Event Log (Type 15) structure.\n"},
    {Error::log_access_method,
     "System Event Log access method %02Xh not supported.\nOnly access method 04h (via GPNV) is supported."},
    {Error::logged_event, logged_event_format},
    {Error::damaged_event_log, "The System Event Log is damaged: its records lead to no end mark."},
};

constexpr auto error_message_table = join_messages(dmi_messages, own_messages);

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x067, .messages = error_message_table, .message_size = 1024};

const char* name_of(uint32_t value, std::span<const ValueName> names, const char* unlisted) {
    const auto found = std::ranges::find(names, value, &ValueName::value);
    return found != names.end() ? found->name : unlisted;
}

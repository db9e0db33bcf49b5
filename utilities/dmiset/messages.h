#pragma once

#include "utilities/dmi/dmi_errors.h"

// The text of Error::logged_event, which the log's listing uses too.
constexpr char logged_event_format[] =
    "System Event Log record #%d (%02X-%02X-%02X %02X:%02X:%02X)\n%sEvent Type = %02Xh, Event Data = %08lXh %08lXh";

// A table of names for the values of a byte. An unlisted value has an empty name.
struct ValueName {
    uint8_t value;
    const char* name;
};
const char* name_of(uint32_t value, std::span<const ValueName> names, const char* unlisted = "");

// The package's lists of values that an item may or may not have.
#pragma once

#include "common/errors.h"

// The two series of keys, as formats with one index.
struct AllowedKeys {
    const char* allowed;
    const char* not_allowed;
};

struct AllowedList {
    enum class Kind : uint8_t { none, allowed, not_allowed, both };

    Kind kind = Kind::none;
    const char* key_format = nullptr;  // of the series that was read
    int count = 0;
    uint16_t entries[20];

    // The index of the last entry with that value, or -1.
    int find(uint16_t value) const;

    // With no list or both lists the verdict does not depend on the value.
    bool needs_value() const { return kind == Kind::allowed || kind == Kind::not_allowed; }

    // With no list every value is accepted, with both lists none.
    bool accepts(uint16_t value) const;
};

// Reads the series whose key 00 is present, up to its first gap. With both present it reads no entries.
AllowedList read_allowed_list(AllowedKeys keys);

// A module's keys, errors and verbose lines for check_allowed_lists.
struct AllowedListCheck {
    AllowedKeys keys;
    ErrorNumber both_lists;           // gets the two key formats and two zeros
    ErrorNumber in_not_allowed_list;  // gets the index, the entry and the value
    ErrorNumber not_in_allowed_list;  // gets the value
    const char* entry_line;           // follows the entry's key; null: the entries are not shown
    const char* actual_line;          // may be null
};

TestResult check_allowed_lists(const AllowedListCheck& check, uint16_t actual);

// Its two halves, for a value that is fetched only when the list needs one. The first reads and shows it.
AllowedList load_allowed_list(const AllowedListCheck& check);
TestResult judge_allowed_list(const AllowedListCheck& check, const AllowedList& list, uint16_t actual);

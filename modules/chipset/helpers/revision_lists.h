// The package's lists of chip revisions. Unlike the other modules' lists, both may be given at once.
#pragma once

#include <stdint.h>

struct RevisionList {
    static constexpr uint16_t empty_entry = 0xFFFF;
    static constexpr int capacity = 100;

    uint16_t entries[capacity];
    int count;

    const uint16_t* begin() const { return entries; }
    const uint16_t* end() const { return entries + count; }

    // Neither counts the empty entries.
    bool holds(uint16_t revision) const;
    bool in_use() const;
};

struct RevisionLists {
    RevisionList allowed;
    RevisionList not_allowed;

    // An allowed list that is in use decides alone.
    bool accept(uint16_t revision) const {
        return allowed.in_use() ? allowed.holds(revision) : !not_allowed.holds(revision);
    }
};

// Reads each series up to its first missing key.
RevisionLists read_revision_lists();

// The root command interpreter's environment, where a variable outlives the program that sets it.
#pragma once

#include "runtime/far.h"

class EnvironmentBlock {
public:
    enum class Names : uint8_t { any_case, upper_case };  // which spellings of a name in the block match

    // The two ways to the root interpreter. What is not a whole environment gives a block that holds and
    // takes nothing.
    static EnvironmentBlock of_interrupt_2e_owner(Names names);
    static EnvironmentBlock of_root_parent(Names names);

    bool exists() const { return size_ != 0; }

    // The variable's value, which ends inside the block; null when it is not set.
    FarPtr find(const char* name) const;

    // An empty value removes the variable. False, with nothing changed, when there is no room.
    bool set(const char* name, const char* value) const;

private:
    EnvironmentBlock(uint16_t prefix, Names names);
    uint32_t behind_text(uint32_t offset) const;
    uint32_t end_of_entries() const;
    uint32_t end_of_used_part() const;
    uint32_t find_entry(const char* name) const;
    uint8_t at(uint32_t offset) const { return offset < size_ ? far_read_byte(start_ + offset) : 0; }

    FarPtr start_;
    uint32_t size_ = 0;
    Names names_;
};

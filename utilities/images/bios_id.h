// Which BIOS the board has.
#pragma once

#include "common/kolmu.h"

// An identification or a version.
struct BiosText {
    char text[33] = "";
};

enum class IdFormat : uint8_t {
    behind_version,  // "1.00.05.CD0L": a version of 7 characters, then the identification
    old_service,     // the identification behind 4 characters; the version is in the ROM
    two_runs,        // "BRD440.86A.0012.P03": two runs of letters and digits begin the version
};

struct BiosId {
    bool known;
    IdFormat format;
    BiosText answer;  // as the service gave it

    // Where the identification starts in the answer, and how long this format makes it.
    const char* id_start() const;
    size_t id_length() const;

    BiosText identification() const;
    BiosText answer_up_to_space() const;

    // In the two short formats an identification may end in a blank, which a package cannot easily hold.
    void pad(BiosText& expected) const;
};

// With `announce` it says which service it is trying.
BiosId read_bios_id(bool announce = false);

// The first `length` characters, the length of a leading run of letters and digits, and a text up to and
// including its first digit.
BiosText first_characters(const char* text, size_t length);
size_t run_length(const char* text);
BiosText stem_of(const char* text);

// What the package's keys for this BIOS begin with; empty when the BIOS does not tell.
BiosText bios_id_stem();

// Test 0 records the identification as BIOS_ID unless the package has it already; the other compares them.
TestResult cfg_self_sense();
TestResult check_bios_id();

// Settings that a program must refuse: a switch typed without its value, or a value out of range. Each run
// ends with the program's own error before any test writes, and leaves the machine and drive C: as found.
#pragma once

#include <map>

#include "tests/support/fixture.h"

// Every file of the drive, by its path inside the drive, with its contents.
std::map<std::string, std::string> drive_contents(const Drive& drive);

// The run ended with exit code FFh and this text, before any test had a result.
testing::Matcher<RunResult> EndsBeforeAnyTest(const std::string& text);

// One run to refuse: the command line, lines behind the sample package, and the program's own error text.
struct RefusedSetting {
    std::string arguments;
    std::string package_lines;
    std::string error;
};

void PrintTo(const RefusedSetting& setting, std::ostream* out);

// The message of a switch typed without its value.
std::string bare_switch_error(const std::string& switch_name);

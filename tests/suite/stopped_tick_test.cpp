// Every program with a timer tick that never comes: channel 0 left in its one-shot mode, or a failed timer.
// Each run ends, with its usual verdict or a failure that the program explains.

#include "tests/support/fixture.h"

namespace {

struct Case {
    std::string program;
    std::string arguments;
    bool waits_on_tick = true;
};

void PrintTo(const Case& stopped, std::ostream* out) { *out << stopped.program << " " << stopped.arguments; }

// Waits that once waited for ever, each in the program's own place: a library delay or time-out before the
// first line or after a test, the refresh toggle, the 1 kHz down-counter. The generated file name waits for
// the real-time clock's second instead.
const Case hangs[] = {
    {"asicmon", ""},           {"ecccheck", ""},         {"fpcheck", ""},
    {"iopcheck", "/tests 7"},  {"memcheck", "/tests 1"}, {"pbccheck", ""},
    {"psccheck", ""},          {"smbmon", ""},           {"lcdcheck", ""},
    {"ledcheck", ""},          {"mhzcheck", ""},         {"tvcheck", ""},
    {"raidchk", "/tests 3,6"}, {"hbcheck", "/tests 5"},  {"cfgimg", "/tests 3 /file gen", false},
};

class StoppedTick : public ProgramTest, public testing::WithParamInterface<Case> {
protected:
    StoppedTick() : ProgramTest(GetParam().program) {
        sample_package();
        run("/tests 0");
    }
};

TEST_P(StoppedTick, EndsAndSaysThatTheTickDoesNotAdvance) {
    const std::vector<std::string> error_outputs = sweep_stopped_tick(GetParam().arguments);
    if (!GetParam().waits_on_tick) return;
    for (const std::string& error_output : error_outputs) {
        EXPECT_THAT(error_output, HasSubstr("The timer tick does not advance"));
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, StoppedTick, testing::ValuesIn(hangs),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.program; });

// Every program, over its self-sense and its sample package.
struct Program {
    const char* name;
    const char* meant_to_stay = "";  // a change to the machine that every run makes
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program programs[] = {
    {"aic62chk"}, {"aic78chk"},
    {"asicmon"},  {"biosscan"},
    {"bpcheck"},  {"brgcheck"},
    {"brgregs"},  {"cfgimg"},
    {"dmiset"},   {"dramchk"},
    {"dskchk"},   {"ecccheck"},
    {"escdimg"},  {"fpccheck"},
    {"fpcheck"},  {"hbcheck"},
    {"hbcheck2"}, {"hsccheck"},
    {"iopcheck"}, {"lcdcheck"},
    {"ledcheck"}, {"lptcheck"},
    {"mccheck"},  {"memcheck"},
    {"mhzcheck"}, {"mpcheck", "vector 60h"},
    {"pbccheck"}, {"psccheck"},
    {"raidchk"},  {"siocheck"},
    {"smbmon"},   {"tvcheck"},
};

class StoppedTickOverPackage : public ProgramTest, public testing::WithParamInterface<Program> {
protected:
    StoppedTickOverPackage() : ProgramTest(GetParam().name) {
        if (std::string(GetParam().name) != "biosscan") sample_package();
        if (*GetParam().meant_to_stay) allow_change(GetParam().meant_to_stay);
    }
};

// A failed timer only: it stops all that the one-shot mode stops and more, and whole packages take long. The
// package runs after a self-sense on a good board, as a technician's would.
TEST_P(StoppedTickOverPackage, EndsInTime) {
    const auto failed_timer = {ProgramTest::StoppedTick::failed_timer};
    if (std::string(GetParam().name) != "biosscan") {
        sweep_stopped_tick("/tests 0", failed_timer);
        run("/tests 0");
    }
    sweep_stopped_tick("", failed_timer);
}

INSTANTIATE_TEST_SUITE_P(Suite, StoppedTickOverPackage, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<Program>& info) { return info.param.name; });

}  // namespace

// Technicians boot DOS as they find it, now and then with an expanded-memory manager. Under one, DOS runs in
// virtual-8086 mode, where a descriptor-table load stops the machine on the manager's exception screen: a
// program that would leave real mode ends at its start instead, and the others run as ever.

#include "tests/support/dosbox.h"
#include "tests/support/fixture.h"

namespace {

const std::string refusal = "A memory manager keeps this program from running: boot without one.\n";

struct Program {
    std::string name;
    std::optional<std::string> refusal;  // none: it never leaves real mode
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program programs[] = {
    {"aic62chk"},
    {"aic78chk"},
    {"asicmon"},
    {"bpcheck"},
    {"brgcheck"},
    {"brgregs"},
    {"cfgimg"},
    {"dmiset"},
    {"dramchk"},
    {"dskchk"},
    {"ecccheck", refusal},
    {"escdimg"},
    {"fpccheck"},
    {"fpcheck"},
    {"hbcheck", refusal},
    {"hbcheck2", refusal},
    {"hsccheck"},
    {"iopcheck", refusal},
    {"lcdcheck"},
    {"ledcheck"},
    {"lptcheck"},
    {"mccheck", refusal},
    {"memcheck", "An Extended Memory Manager is loaded that will cause this test to hang"},
    {"mhzcheck"},
    {"mpcheck", refusal},
    {"pbccheck"},
    {"psccheck"},
    {"raidchk"},
    {"siocheck"},
    {"smbmon"},
    {"tvcheck", refusal},
};

class UnderMemoryManager : public ProgramTest, public testing::WithParamInterface<Program> {
protected:
    UnderMemoryManager() : ProgramTest(GetParam().name) {}
};

// Self-sense on a fresh drive, then the sample package's tests against its records.
TEST_P(UnderMemoryManager, LeavesRealModeNowhereAndEndsOrRunsAsEver) {
    sample_package();
    sweep_memory_manager({"/tests 0", ""}, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Suite, UnderMemoryManager, testing::ValuesIn(programs),
                         testing::PrintToStringParamName());

class UnderDosboxsExpandedMemory : public UnderMemoryManager {};

// DOSBox's own expanded memory leaves the processor in real mode: only the manager's driver tells.
TEST_P(UnderDosboxsExpandedMemory, SelfSenseEnds) {
    const std::string& program = GetParam().name;
    sample_package();
    ASSERT_TRUE(run_in_dosbox(drive, {program},
                              {program + " /tests 0 > out.txt", "if errorlevel 255 echo yes > code.txt"},
                              "[dos]\nems=true\n"));
    std::string line = *GetParam().refusal;
    if (line.ends_with('\n')) line.pop_back();  // DOS ends it with "\r\n"
    EXPECT_THAT(drive.read("code.txt"), HasSubstr("yes")) << drive.read("out.txt");
    EXPECT_THAT(drive.read("out.txt"), HasSubstr(line));
}

std::vector<Program> leaving_real_mode() {
    std::vector<Program> leaving;
    std::ranges::copy_if(programs, std::back_inserter(leaving),
                         [](const Program& p) { return bool(p.refusal); });
    return leaving;
}

INSTANTIATE_TEST_SUITE_P(Suite, UnderDosboxsExpandedMemory, testing::ValuesIn(leaving_real_mode()),
                         testing::PrintToStringParamName());

class BiosscanUnderMemoryManager : public ProgramTest {
protected:
    BiosscanUnderMemoryManager() : ProgramTest("biosscan", Fitted::nothing) {}
};

TEST_F(BiosscanUnderMemoryManager, RunsAsEver) { sweep_memory_manager({""}, std::nullopt); }

}  // namespace

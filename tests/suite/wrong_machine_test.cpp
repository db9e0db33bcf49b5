// Technicians run the whole suite on boards that lack most of its devices.

#include "tests/support/dosbox.h"
#include "tests/support/fixture.h"

namespace {

enum ExitCode { passes = 0, fails = 0xFF };

// Some pass anywhere: they only record what is missing, or need nothing but a PC.
struct SelfSense {
    std::string program;
    ExitCode on_bare_board;
    ExitCode under_dosbox;
};

// PrintToStringParamName takes the test's name from this text as well, so it must stay the bare
// program name: unique, and made of letters, digits and underscores.
void PrintTo(const SelfSense& expected, std::ostream* out) { *out << expected.program; }

// Only lptcheck expects different results in the two places. BootDisk below also builds its list
// of files from these rows, so a program added to the disk needs a row here, even if it fails
// everywhere.
const SelfSense self_senses[] = {
    {"aic62chk", passes, passes}, {"aic78chk", fails, fails},   {"asicmon", fails, fails},
    {"bpcheck", fails, fails},    {"brgcheck", fails, fails},   {"brgregs", fails, fails},
    {"cfgimg", passes, passes},   {"dmiset", fails, fails},     {"dramchk", fails, fails},
    {"dskchk", fails, fails},     {"ecccheck", fails, fails},   {"escdimg", passes, passes},
    {"fpccheck", fails, fails},   {"fpcheck", fails, fails},    {"hbcheck", fails, fails},
    {"hbcheck2", fails, fails},   {"hsccheck", fails, fails},   {"iopcheck", fails, fails},
    {"lcdcheck", fails, fails},   {"ledcheck", passes, passes}, {"lptcheck", fails, passes},
    {"mccheck", fails, fails},    {"memcheck", passes, passes}, {"mhzcheck", fails, fails},
    {"mpcheck", fails, fails},    {"pbccheck", fails, fails},   {"psccheck", fails, fails},
    {"raidchk", fails, fails},    {"siocheck", fails, fails},   {"smbmon", fails, fails},
    {"tvcheck", fails, fails},
};

class WrongMachine : public ProgramTest, public testing::WithParamInterface<SelfSense> {
protected:
    WrongMachine() : ProgramTest(GetParam().program, Fitted::nothing) {}
};

TEST_P(WrongMachine, SelfSenseEndsOnABareBoard) {
    sample_package();
    EXPECT_THAT(run("/tests 0"), ExitsWith(GetParam().on_bare_board));
}

TEST_P(WrongMachine, SelfSenseEndsUnderDosboxAndDosGoesOnWorking) {
    const std::string& program = GetParam().program;
    // `if errorlevel n` holds for a code of n or more. So `if not errorlevel 1` holds for 0 alone,
    // and `if errorlevel 255` for 0xFF alone, the highest code that DOS can return. With a code
    // such as 2, neither line echoes the yes.
    const std::string if_expected =
        GetParam().under_dosbox == passes ? "if not errorlevel 1" : "if errorlevel 255";
    sample_package();
    ASSERT_TRUE(run_in_dosbox(drive, {program, "probe"},
                              {program + " /tests 0 > out.txt", if_expected + " echo yes > code.txt",
                               "probe /tests 5 > after.txt"}));
    EXPECT_THAT(drive.read("code.txt"), HasSubstr("yes")) << drive.read("out.txt");
    // The probe runs in the same DOSBox session after the program has ended, so it shows whether
    // DOS can still load and run something.
    EXPECT_THAT(drive.read("after.txt"), HasSubstr("Test 5: PASSED"));
}

INSTANTIATE_TEST_SUITE_P(Suite, WrongMachine, testing::ValuesIn(self_senses),
                         testing::PrintToStringParamName());

TEST(BootDisk, HoldsEveryProgramWithItsPackageAndNothingElse) {
    std::vector<std::string> expected = {"kolmu.exe", "biosscan.exe"};
    for (const SelfSense& module : self_senses) {
        expected.push_back(module.program + ".exe");
        expected.push_back(module.program + ".pkg");
    }
    std::vector<std::string> found;
    // The folder is listed in no set order, hence the unordered match, which fails for an extra
    // file as well as for a missing one.
    for (const auto& file : std::filesystem::directory_iterator(program_file("kolmu").parent_path())) {
        found.push_back(file.path().filename());
    }
    EXPECT_THAT(found, testing::UnorderedElementsAreArray(expected));
}

}  // namespace

// However DOS ends a run, the machine is left as found: a critical error answered Abort at any disk call,
// or Ctrl-Break at the first DOS call or on the way out.

#include "tests/support/fixture.h"

namespace {

struct Run {
    std::string program;
    std::string arguments;
    std::string meant_to_stay = "";  // a change to the machine that every run makes
};

void PrintTo(const Run& run, std::ostream* out) { *out << run.program << " " << run.arguments; }

// Each hooks a vector, changes the hardware or writes a file that outlasts the run.
const Run runs[] = {
    {"hsccheck", "/tests 13,14"},
    {"bpcheck", "/tests 1,2"},
    {"fpcheck", "/tests 16"},
    {"fpccheck", "/tests 5"},
    {"raidchk", "/tests 1,6"},
    {"ledcheck", "/tests 5"},
    {"lptcheck", "/tests 5,9"},
    {"memcheck", "/tests 1,2"},
    {"mccheck", "/tests 4,5"},
    {"ecccheck", "/tests 1,2"},
    {"cfgimg", "/tests 2,3"},
    {"escdimg", "/tests 1"},
    {"dmiset", "/tests 1,15"},
    {"dskchk", "/tests 1"},
    {"pbccheck", "/tests 1,7"},
    {"psccheck", "/tests 1,8"},
    {"smbmon", "/tests 3,10"},
    {"asicmon", "/tests 2,3"},
    {"iopcheck", "/tests 8,15"},
    {"tvcheck", "/tests 1"},
    {"hbcheck", "/tests 1,5"},
    {"hbcheck2", "/tests 1"},
    {"brgcheck", "/tests 1"},
    {"brgregs", "/tests 1"},
    {"dramchk", "/tests 1"},
    {"aic78chk", "/tests 3,6"},
    {"aic62chk", "/tests 1-6"},
    {"siocheck", "/tests 1,2"},
    {"lcdcheck", "/tests 1"},
    {"mhzcheck", "/tests 1"},
    {"mpcheck", "/tests 1,3,5", "vector 60h"},
};

class RunEndings : public ProgramTest, public testing::WithParamInterface<Run> {
protected:
    // Self-sense first, as a technician does, so that the tests find their records.
    RunEndings() : ProgramTest(GetParam().program) {
        sample_package();
        if (!GetParam().meant_to_stay.empty()) allow_change(GetParam().meant_to_stay);
        run("/tests 0");
    }
};

TEST_P(RunEndings, AbortAtAnyDiskCallLeavesTheMachineAsFound) {
    abort_at_every_disk_call(GetParam().arguments);
}

// Self-sense rewrites its records one by one; wherever the disk stops, the next run finds each whole and
// settles what the cut one left. Files of the user's with the records' look-alike names stay as they are.
TEST_P(RunEndings, ASelfSenseWhoseDiskStopsAtAnyDirectoryWriteLosesNoRecord) {
    const std::map<std::string, std::string> users_files = {
        {"SELFSENS.CF~", "the user's notes\r\n"},
        {"DISPLAY.CF~", "the user's display notes\r\n"},
        {"SELFSENS.CFH", "the user's\r\n"},
        {"REPLACE.NEW", "the user's new text"},
        {"REPLACE.JNL", "junk"},
    };
    for (const auto& [name, contents] : users_files) drive.write(name, contents);
    stop_disk_at_every_directory_write("/tests 0", [&] {
        for (const auto& [name, contents] : users_files) EXPECT_EQ(drive.read(name), contents) << name;
    });
}

TEST_P(RunEndings, CtrlBreakAtTheStartOrOnTheWayOutExitsWithTwo) {
    break_at_start_and_exit(GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Programs, RunEndings, testing::ValuesIn(runs),
                         [](const testing::TestParamInfo<Run>& info) { return info.param.program; });

}  // namespace

// Other software that hooks a vector after the program and keeps it: the program's hook cannot be taken out
// alone, so the vector goes back as found, and the program says so.
class HookedOver : public ProgramTest {
protected:
    HookedOver() : ProgramTest("fpcheck") { sample_package(); }
};

TEST_F(HookedOver, TheVectorGoesBackAsFoundAndTheProgramSaysSo) {
    run("/tests 0");
    constexpr uint32_t nmi_slot = 0x02 * 4, other_handler = 0xF000FFF0;
    const uint32_t found = pc.memory.read32(nmi_slot);
    pc.dos.on_call = [&](const sim::Call&) {
        if (pc.memory.read32(nmi_slot) != found) pc.memory.write32(nmi_slot, other_handler);
    };
    EXPECT_THAT(run("/tests 16"),
                Prints("Interrupt 02h was hooked over: its handler from before is put back.\r\n"));
}

class ProbeRun : public ProgramTest {
protected:
    ProbeRun() : ProgramTest("probe") {}
};

TEST_F(ProbeRun, RetryGoesOnAndFailReachesTheProgram) {
    pc.dos.critical_error_answer = sim::Dos::CriticalErrorAnswer::retry;
    pc.dos.drive_not_ready = true;
    EXPECT_THAT(run("/tests 2"),
                AllOf(Passes(), Prints("Not ready reading drive C\nAbort, Retry, Fail?R\n")));

    pc.dos.critical_error_answer = sim::Dos::CriticalErrorAnswer::fail;
    pc.dos.drive_not_ready = true;
    EXPECT_THAT(run("/tests 2"), Prints("Abort, Retry, Fail?F\nError loading library"));
}

TEST_F(ProbeRun, AbortStillLetsTheCleanUpWaitOnTheLibrarysTimer) {
    pc.dos.files.write_protected = true;
    EXPECT_THAT(run("/tests 12"), AllOf(Prints("Write protect error writing drive C\nAbort, Retry, Fail?A\n"),
                                        Prints("cleanup(0)\n")));
}

// A Ctrl-Break while the library writes a record waits until the record is whole, scratch file gone.
TEST_F(ProbeRun, CtrlBreakLeavesNoRecordHalfWritten) {
    EXPECT_THAT(break_at_start_and_exit("/tests 0"), Passes());
}

// Records are written whole or not at all: the write fails without asking, so Abort cannot cut it.
TEST_F(ProbeRun, AWriteProtectedDiskFailsARecordWithoutAsking) {
    const std::set<std::string> files = drive.names();
    pc.dos.files.write_protected = true;
    EXPECT_THAT(run("/tests 0"), Not(Prints("Abort, Retry, Fail?")));
    EXPECT_EQ(drive.names(), files);
}

#include "sim/bios/dmi_editing.h"
#include "tests/support/fixture.h"

namespace {

using testing::ElementsAre;

class Mhzcheck : public ProgramTest {
protected:
    Mhzcheck() : ProgramTest("mhzcheck") { package("CPU_SPEED_00 = 1\nCPU_SPEED_01 = 6\nCPU_SPEED_03 = 9"); }

    sim::DmiEditing& dmi = pc.get<sim::DmiEditing>();
};

TEST_F(Mhzcheck, LearnsStepsAndComparesTheSpeed) {
    EXPECT_THAT(run("/tests 3,4"), AllOf(FailsWith("08903015", "NEW_CPU_SPEED"), FailsWith("08904015")));
    EXPECT_THAT(run("/tests 0-3 /v"),
                AllOf(Passes(), Prints("pkg:  0, mux: 3\n"), Prints("received from mux: 6 \n"),
                      Prints("MUX register contents: 3\n")));
    EXPECT_THAT(dmi.multiplexer_writes, ElementsAre(1, 6, 3));
    EXPECT_EQ(drive.record("I2CMUX DEVICE", "display.cfg"), "detected.");
    dmi.multiplexer = 2;
    EXPECT_THAT(run("/tests 3"),
                FailsWith("0890301A", "MHZCHECK X4.01\nI2CMUX register contents EXPECTED: 3  RECEIVED: 2\n"));
}

TEST_F(Mhzcheck, ASpeedSetAfterSteppingStays) {
    package("CPU_SPEED_00 = 1\nNEW_CPU_SPEED = 5");
    allow_change("CPU speed");
    EXPECT_THAT(run("/tests 1,4,3"), Passes());
    EXPECT_EQ(dmi.multiplexer, 5u);
}

TEST_F(Mhzcheck, PutsTheSpeedBackAfterAFailureAndAfterCtrlBreak) {
    pc.console.press_ctrl_break_after("sent to mux: 1");
    EXPECT_THAT(run("/tests 1 /v"), ExitsWith(2));
    dmi.multiplexer_stuck_at_zero = 4;
    EXPECT_THAT(run("/tests 1"), FailsWith("0890101A", "EXPECTED: 6  RECEIVED: 2"));

    dmi.multiplexer_stuck_at_zero = 0;
    allow_change("CPU speed");
    pc.console.when_printed("Restoring", [&] { dmi.writes_lost = true; });
    EXPECT_THAT(run("/tests 1 /v"), FailsWith("0890101B", "value: 3   Actual Mux value: 6."));
    dmi.keys[2] = "another";
    EXPECT_THAT(run("/tests 2"), FailsWith("0890200B"));
}

TEST_F(Mhzcheck, EveryDamagedPnpHeaderLeavesTheSpeedAlone) {
    package("NEW_CPU_SPEED = 3\n");
    sweep_table(over_area(
        pc.get<sim::PnpBios>().header,
        {
            .tests = {0, 2, 3},
            .errors = {"0890000D", "0890200D", "0890300D"},
            .untouched =
                [&] { return sim::format("%X %zu", dmi.multiplexer, dmi.multiplexer_writes.size()); },
        }));
}

}  // namespace

/*
 * Runs the display's test program with a simulated operator who looks at the model, and with cells
 * or a controller that fail.
 */
#include "sim/devices/character_display.h"
#include "tests/support/fixture.h"

namespace {

class Lcdcheck : public ProgramTest {
protected:
    Lcdcheck() : ProgramTest("lcdcheck") {}

    sim::CharacterDisplay& display = pc.get<sim::CharacterDisplay>();
    const std::string all_pixels = std::string(16, '\xFF');
};

TEST_F(Lcdcheck, ShowsEveryPixelWhenItAsksTheOperator) {
    pc.console.on_question = [&](const std::string&) {
        // Says yes only if all 16 visible cells of both lines are full.
        return display.visible(0) == all_pixels && display.visible(1) == all_pixels ? "y" : "n";
    };
    EXPECT_THAT(run("/tests 0-2"), Passes());
    // The second line starts at 0x40. Its cell 20 lies beyond the 16 visible ones and comes into
    // view only when the display shifts.
    display.stuck_cells[0x40 + 20] = ' ';
    EXPECT_THAT(run("/tests 2"), FailsWith("01D02003", "User detected pixel failure\n"));
    // An empty answer counts as no.
    pc.console.answers = {""};
    EXPECT_THAT(run("/tests 2"), FailsWith("01D02003"));
}

TEST_F(Lcdcheck, ReportsAStuckCellWithoutAsking) {
    display.stuck_cells[3] = '#';
    EXPECT_EQ(run("/tests 2").output,
              "*** ERROR LCDCHECK\n"
              "expected:  Loopback Test  \xFF\xFF\xFF\xFF\n"
              "received:  Lo#pback Test  \xFF\xFF\xFF\xFF\n"
              "Standard Error Code = 01D02002\nTest 2: FAILED\n");
}

TEST_F(Lcdcheck, FailsWheneverTheControllerStaysBusy) {
    display.hangs_after = 0;
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    // At once; just where the all-pixels characters are read back; while the display shifts.
    for (const int accesses : {0, 5 + 2 * 33 + 1 + 16, 110}) {
        display.hangs_after = accesses;
        EXPECT_THAT(run("/tests 1"), FailsWith("01D01001", "does not respond")) << accesses;
    }
}

TEST_F(Lcdcheck, ExitsWithTheLastResult) {
    EXPECT_THAT(run("/tests 3,0"), AllOf(FailsWith("01D03000", "Test index out of range\n"), ExitsWith(0)));
}

}  // namespace

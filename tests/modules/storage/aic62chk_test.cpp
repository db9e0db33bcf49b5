/*
 * Runs the aic62chk program against a simulated controller and matches its exit code, its output
 * and the line it records in display.cfg. Faults are set on the shared chip object before a run,
 * and the program then meets them as hardware that does not do what was asked. A fault stays on
 * the chip until the test sets it otherwise.
 */
#include "sim/devices/aic62.h"
#include "tests/support/fixture.h"

namespace {

using sim::Aic62;

class Aic62chk : public ProgramTest {
protected:
    Aic62chk() : ProgramTest("aic62chk") {}

    Aic62& chip = pc.get<Aic62>();
};

TEST_F(Aic62chk, PassesAGoodControllerAndDumpsIt) {
    sample_package();
    EXPECT_THAT(
        run("/v"),
        AllOf(Passes(), Prints("Executing Walking Ones/Zeros on Reg 351h (SIMODE1) -\n"),
              Prints("Contents:\n SCSISEQ (340h) =  0h    SXFRCTL0 (341h) = 20h   SXFRCTL1 (342h) =  4h\n "),
              Prints("\n Stack location  Fh = 4Fh  \n\n")));
    EXPECT_EQ(drive.record("ADP6X60 SCSI Controller:", "display.cfg"), "Found at I/O address 0x340");
    EXPECT_THAT(run("/tests 9"), FailsWith("02500000", "Invalid Test Number = 9\n"));
}

TEST_F(Aic62chk, NamesTheRegisterThatFails) {
    // offset counts from 340h, so 0x11 is register 351h. Bits in low read as 0 and bits in high as
    // 1: with 0x02 in low, the pattern 2Ah comes back as 28h.
    const struct {
        int test;
        uint8_t offset, low, high;
        const char* text;
    } cases[] = {
        {1, 0x11, 0x80, 0,
         "Walking_Ones_Zeros test error.\nIncorrect data from AIC-6260\n"
         "AIC-6260 Register = 351h (SIMODE1) \nExpected = 80h,  Received = 00h\n"},
        {2, 0x10, 0x02, 0, "350h (SIMODE0) \nExpected = 2Ah,  Received = 28h\n"},
        {4, Aic62::sstat0, 0x04, 0, "Failed to set SDONE"},
        {4, Aic62::sstat0, 0, 0x04, "Failed to clear SDONE"},
        {5, Aic62::dmastat, 0x20, 0, "Failed to set SINTR status bit in register 354h"},
        {5, Aic62::dmastat, 0, 0x20, "352h (DMACNTRL0)\nStandard"},
        {6, Aic62::stack_port, 0x80, 0, "Value = 08h \nExpected = 88h,  Received = 08h\n"},
    };
    allow_change("AIC-6260 register 34Bh");  // a status bit that cannot be seen is not cleared
    for (const auto& [test, offset, low, high, text] : cases) {
        chip.stuck_low = chip.stuck_high = {};
        chip.stuck_low[offset] = low;
        chip.stuck_high[offset] = high;
        EXPECT_THAT(run(sim::format("/tests %d", test)), FailsWith(sim::format("0250%d000", test), text));
    }
    // The last case's stuck bit on stack_port is still in place, yet test 3 must report the
    // counter.
    chip.clears_counters = false;
    EXPECT_THAT(run("/tests 3"), FailsWith("02503000", "Failed to clear STCNT0"));
}

TEST_F(Aic62chk, SelfSensePassesWithoutAController) {
    // With every bit reading 1 the controller counts as absent: test 0 passes and records that,
    // but tests 1 to 6 must not claim to pass.
    chip.stuck_high.fill(0xFF);
    allow_change("AIC-6260");
    EXPECT_EQ(run("/tests 0").output, "Test 0: PASSED\n");
    EXPECT_EQ(drive.record("ADP6X60 SCSI Controller:", "display.cfg"), "Not Found");
    EXPECT_THAT(run("/tests 1-6"), Not(Prints("PASSED")));
}

TEST_F(Aic62chk, CtrlBreakRestoresWhatWasSavedAndNothingElse) {
    pc.console.press_ctrl_break_after("Writing data to STACK");
    EXPECT_THAT(run("/tests 6 /v"), AllOf(ExitsWith(2), Prints("Clean up procedure is active\n")));
    EXPECT_THAT(break_at_every_print("/tests 1-6 /v"), Passes());
    // This key press comes before the program starts and still has to end the run.
    pc.console.press_ctrl_break();
    EXPECT_THAT(run("/tests 1"), ExitsWith(2));
}

}  // namespace

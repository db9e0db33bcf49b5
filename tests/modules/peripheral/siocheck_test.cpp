/*
 * Runs siocheck against a simulated YUT chip and judges it by its output, its exit code and the
 * settings it leaves on the drive. A test arranges the chip's registers, strapping or package
 * lines first and then calls run. Test 0 senses the chip and records what it finds, and later runs
 * compare the chip with that record, so the order of the runs within a test matters.
 */
#include "sim/devices/yut.h"
#include "tests/support/refused_settings.h"

namespace {

class Siocheck : public ProgramTest {
protected:
    Siocheck() : ProgramTest("siocheck") {}

    sim::Yut& yut = pc.get<sim::Yut>();
};

TEST_F(Siocheck, PassesAGoodChipAndListsItsRegisters) {
    sample_package();
    EXPECT_THAT(run("/v"),
                AllOf(Passes(), Prints("rev[0] = 00H\nactual_rev = 02H\ncleanup() called.\nTest 1: PASSED\n"),
                      Prints("YUT Revision = 02H\nYUTCFG1 = 41H\n"), Prints("ICFG    = 01H\n")));
    EXPECT_EQ(drive.record("SACFG2"), "0x15");
}

TEST_F(Siocheck, NamesTheBitsThatChangedSinceSelfSense) {
    run("/tests 0");
    yut.registers[0x02] ^= 0x06;  // don't care
    // The expected value 15H becomes 15H ^ 0BH = 1EH, which flips bits 0, 1 and 3. The message
    // lists 0 and 3, because bit 1 is a "don't care" bit of this register.
    yut.registers[0x31] ^= 0x0B;
    const RunResult result = run("/tests 2,3");
    EXPECT_THAT(result.output, testing::StartsWith("\n*** ERROR SIOCHECK\n"
                                                   "YUT register 31H (SACFG2) is misconfigured or bad.\n"
                                                   "Expected value: 15H     Received value: 1EH\n"
                                                   "Bad bit position(s): 0,3 (numbered 7-0, left to right)\n"
                                                   "NOTE:  Known \"don't care\" bits are not listed.\n"
                                                   "Standard Error Code = 05B02006\n"
                                                   "Test 2: FAILED\n"));
    // The pass of test 3 does not clear the failure of test 2 from the exit code.
    EXPECT_THAT(result, AllOf(Prints("Test 3: PASSED"), ExitsWith(0xFF)));
}

TEST_F(Siocheck, FindsARestrappedChipForTheNextRun) {
    yut.strap_to(0x24);
    // Test 0 finds the chip at its new place, but test 2 in the same run still looks at the old
    // port. What test 0 records takes effect from the next run.
    EXPECT_THAT(run("/tests 0,2"), FailsWith("05B02003", "not found at port 398H"));
    EXPECT_THAT(run("/tests 2"), Passes());
    EXPECT_THAT(run("/tests 2 /port 0x26E"), FailsWith("05B02003", "port 26EH"));
}

TEST_F(Siocheck, JudgesTheRevisionByEitherList) {
    // The chip reports revision 2. In the third case the list goes from 00 to 02, and the gap ends
    // it, so the 2 behind the gap is not seen. The last case fails because both lists are given,
    // although each alone would accept the chip.
    const std::pair<const char*, testing::Matcher<RunResult>> cases[] = {
        {"", Passes()},
        {"revision_allowed_00 = 1\nrevision_allowed_01 = 2", Passes()},
        {"revision_allowed_00 = 1\nrevision_allowed_02 = 2", FailsWith("05B01005", "ID 02H")},
        {"revision_not_allowed_00 = 2", FailsWith("05B01005")},
        {"revision_allowed_00 = 2\nrevision_not_allowed_00 = 1", FailsWith("05B01004")},
    };
    for (const auto& [lines, verdict] : cases) {
        package(lines);
        EXPECT_THAT(run("/tests 1"), verdict) << lines;
    }
}

TEST_F(Siocheck, ReportsMissingValuesAndUnknownTestsButNothingInSelfSense) {
    // One run names both missing values instead of stopping at the first.
    EXPECT_THAT(run("/tests 2"), AllOf(FailsWith("05B02002", "\"YUTCFG1\""), Prints("\"ICFG\"")));
    EXPECT_THAT(run("/tests 12"), FailsWith("05B0C000", "Invalid test number."));
    yut.registers[sim::Yut::id_register] = 0xA1;
    EXPECT_EQ(run().output, "Test 0: FAILED\n");
}

// The data port is the one above the index port, so a base of FFFFh would wrap to the DMA controller at 0.
TEST_F(Siocheck, RefusesAPortWhoseDataPortWouldWrap) {
    std::set<uint16_t> low_ports_written;
    pc.ports.on_write = [&](uint16_t port, uint32_t) {
        if (port < 0x10) low_ports_written.insert(port);
    };
    const std::string refused =
        "Specify \"base_port\" in the .PKG file\nor the \"/port\" command line switch.";
    for (const auto& [arguments, lines] :
         {std::pair{"/tests 1-3 /port 0xFFFF", ""}, {"/tests 3", "base_port = 0xFFFF"}}) {
        SCOPED_TRACE(arguments);
        sample_package(lines);
        EXPECT_THAT(run_leaving_drive(arguments), FailsWith("05B03001", refused));
    }
    EXPECT_THAT(low_ports_written, testing::IsEmpty());
    // FFFEH is the highest base whose data port, FFFFH, does not wrap, so it gets as far as the
    // search for the chip.
    EXPECT_THAT(run("/tests 3 /port 0xFFFE"), FailsWith("05B03003", "The YUT was not found at port FFFEH"));
}

}  // namespace

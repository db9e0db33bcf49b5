/*
 * Checks brgregs, which compares shared registers of up to five ZMBs with those of the ZMA. Tests
 * flip bits in the first or last of three simulated bridges, add bridges or make PCI BIOS calls
 * fail, then match the report. The number of bridges expected comes from the package or from /zmb,
 * and the option wins.
 */
#include "sim/devices/zmb.h"
#include "tests/modules/chipset/chipset_fixture.h"

namespace {

using sim::Zmb;

class Brgregs : public ChipsetTest {
protected:
    Brgregs() : ChipsetTest("brgregs") { package("zmb_count = 3"); }

    Zmb& first = pc.get<Zmb>();
    Zmb& last = pc.get<Zmb>(2);
};

TEST_F(Brgregs, PassesBridgesThatDifferOnlyInTheirOwnBits) {
    sample_package();
    // The bit is set before the run, so a bridge that starts out in this view has to pass too.
    first.config[Zmb::gmr1_register] |= Zmb::zma_view;
    EXPECT_THAT(run("/v"), AllOf(Passes(), Prints("Last Compiled, Thu Oct 12 14:59:15 1995\n"),
                                 Prints("cleanup() called.\n  GMR1 value restored.\nTest 1: PASSED")));
    EXPECT_EQ(drive.record("zmb_count"), "3");
}

TEST_F(Brgregs, ReportsEveryDifferenceFromTheZma) {
    // One flipped bit each: 0AH becomes 08H in ZMB0 and FDH becomes 7DH in ZMB2. ZMB1 is left
    // alone and must not be named.
    first.config[0x50] ^= 0x02;
    last.config[0xA7] ^= 0x80;
    EXPECT_THAT(run("/tests 1"),
                AllOf(FailsWith("05901007",
                                "\n*** ERROR BRGREGS\nShared register miscompare between ZMA and ZMB0.\n"
                                "Register = 50H   ZMA = 0AH   ZMB = 08H\n"),
                      Prints("ZMB2.\nRegister = A7H   ZMA = FDH   ZMB = 7DH\n"), Not(Prints("ZMB1"))));
    first.config[Zmb::gmr1_register] |= Zmb::zma_view;
    pc.console.press_ctrl_break_after("ZMB0");
    EXPECT_THAT(run("/tests 1"), ExitsWith(2));
}

TEST_F(Brgregs, WantsTheRightCountOfAtMostFive) {
    // Six bridges are present now, yet 5 passes and 6 fails with 5 found: the search stops at
    // five.
    for (const uint8_t number : {3, 4, 5}) pc.add<Zmb>(number);
    EXPECT_THAT(run("/tests 1 /zmb 5"), Passes());
    EXPECT_THAT(run("/tests 1 /zmb 6"), FailsWith("05901003", "Expected Count: 6   Number Found: 5\n"));
    EXPECT_THAT(run("/tests 1 /zmb 0"), FailsWith("05901006"));
    package("");
    EXPECT_THAT(run("/tests 1"), FailsWith("05901002", "\"/zmb\""));
}

TEST_F(Brgregs, ReportsAFailingPciBios) {
    // A register that cannot be read must be reported as a BIOS error, not compared.
    fail_pci_call(read_byte, last, 0x60);
    EXPECT_THAT(run("/tests 1"),
                AllOf(FailsWith("05901004", "ZMB2 register 60H (error = 87H)."), Not(Prints("miscompare"))));
    fail_pci_call(write_byte, first, Zmb::gmr1_register);
    EXPECT_THAT(run("/tests 1"), FailsWith("05901005", "ZMB0 register 52H"));
    pc.pci_bios.present = false;
    EXPECT_THAT(run("/tests 0,1"), AllOf(Prints("Test 0: FAILED\n"), FailsWith("05901001", "(error = 86H)")));
}

}  // namespace

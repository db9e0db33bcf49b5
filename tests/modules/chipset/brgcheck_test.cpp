/*
 * Runs brgcheck on a simulated machine with two KPB bridges and matches its error codes, messages
 * and exit codes. The constructor writes a package that asks for two bridges, and a test that
 * needs other parameters writes its own over it before the run. What a test does to a chip stays
 * in force for its later runs, so the order of the steps matters.
 */
#include "sim/devices/kmc.h"
#include "sim/devices/kpb.h"
#include "tests/modules/chipset/chipset_fixture.h"

namespace {

class Brgcheck : public ChipsetTest {
protected:
    Brgcheck() : ChipsetTest("brgcheck") { package("number_of_bridges = 2"); }

    sim::Kpb& second_kpb = pc.get<sim::Kpb>(1);
};

TEST_F(Brgcheck, PassesGoodBridgesUntilOneGoesMissing) {
    sample_package();
    EXPECT_THAT(run("/V"), AllOf(Passes(), Prints("Testing KPB controller number 19H\n"),
                                 Prints("Testing KMC read-only attribute.\n"), Prints("Test 4: PASSED")));
    EXPECT_THAT(run("/tests 1"), Passes());
    // The package still asks for 2 bridges while 1 answers, so test 1 fails on the count and test
    // 2 must not start at all.
    second_kpb.present = false;
    EXPECT_THAT(run("/tests 1,2"), AllOf(FailsWith("05A01001",
                                                   "*** ERROR BRGCHECK \nConfiguration parameter mismatch.\n"
                                                   "Configuration parameter \"number_of_bridges\" = 2\n"
                                                   "Detected number of KPB bridges = 1\n"),
                                         Not(Prints("Test 2")), ExitsWith(0xFF)));
}

TEST_F(Brgcheck, NumbersTheSharedErrorsInItsOwnWay) {
    package("number_of_bridges = 2\nrevision_allowed_00 = 2\nrevision_not_allowed_00 = 2");
    // These are write masks, not values: FFH lets the whole byte at 49H take a write, and 7FH
    // keeps bit 7 of CBH from taking one.
    second_kpb.writable[0x49] = 0xFF;
    second_kpb.writable[0xCB] = 0x7F;
    EXPECT_THAT(run("/tests 1,2,5"),
                AllOf(FailsWith("05A01006"), FailsWith("05AFF001"),
                      FailsWith("05A02002", "Bridge Device Number"), Prints("KPB Retry Timers")));
}

TEST_F(Brgcheck, FailsWhenAForwardedWriteReachesTheFirstBlockOfMemory) {
    auto& kmc = pc.get<sim::Kmc>();
    // Bits 5, 9 and 13 stuck on do not trouble test 3; bit 1, in the lowest nibble, governs the
    // block at D000H:0000H and does.
    kmc.attributes_stuck_on = 0x2220;
    EXPECT_THAT(run("/tests 3"), Passes());
    kmc.attributes_stuck_on = 0x0002;
    EXPECT_THAT(run("/tests 3"), FailsWith("05A03006", "Segment: D000H  Offset: 0000H\n"));
    pc.console.press_ctrl_break_after("read-only attribute");
    EXPECT_THAT(run("/tests 3 /V"), ExitsWith(2));
}

TEST_F(Brgcheck, ReportsAFailingPciBiosEvenInSelfSense) {
    fail_pci_call(read_dword, second_kpb, 0x08);
    EXPECT_THAT(run("/tests 1,3"),
                AllOf(FailsWith("05A01003"), Prints("Test 1: FAILED"), Prints("Test 3: PASSED")));
    // This replaces the fault on 08H, which reads well again, since only one fault is held at a
    // time.
    fail_pci_call(read_dword, second_kpb, 0x00);
    EXPECT_THAT(run("/tests 0"), AllOf(FailsWith("05A00003"), Not(Prints("Test 0"))));
    pc.pci_bios.present = false;
    EXPECT_THAT(run("/tests 2,3"),
                AllOf(FailsWith("05A02005"), Prints("Test 2: FAILED"), Not(Prints("Test 3"))));
}

}  // namespace

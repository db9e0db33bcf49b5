/*
 * Checks ecccheck, whose tests 1 to 5 inject single-bit and double-bit memory errors and look at
 * what the controller makes of them. The simulated KmcEcc can miss an error, flag the wrong kind
 * as well, latch a wrong address or leave data uncorrected. Each such setting must fail the tests
 * that depend on it, and the exit code can be 0 even so.
 */
#include "sim/devices/kmc_ecc.h"
#include "sim/devices/kpb.h"
#include "tests/modules/chipset/chipset_fixture.h"

namespace {

using sim::KmcEcc;

class Ecccheck : public ChipsetTest {
protected:
    Ecccheck() : ChipsetTest("ecccheck") { pc.cache.function = 0xDA12; }

    KmcEcc& ecc = pc.get<KmcEcc>();
};

TEST_F(Ecccheck, PassesAGoodController) {
    sample_package();
    EXPECT_THAT(
        run("/v"),
        AllOf(
            Passes(), Prints("reading KMC registers...\nCache is disable\n"),
            Prints("KMC First UNC address:                200000\nKMC Memory Error Reporting Command:    7\n"
                   "KMC Memory Error Status:               1\nKMC System Error Reporting Command:  380\n"),
            Prints("In ecc_sbe_scrubb module\n"),
            Prints("Found PELO ASIC\nFound TELKA PCI Bridge Controller\nFound TELKA Memory Controller\n"
                   "Pelo bus id = 78\nKPB bus id  = c8\nKMC bus id  = a0\nKMC Revision ID =  2\n"),
            Prints("write KMC registers...\nCache is enable\n")));
    // The second run starts with the cache off, the KMC under its other identity and no bridge. A
    // missing bridge is only mentioned; it fails nothing.
    pc.cache.enabled = false;
    pc.get<sim::Kmc>().move_identity();
    pc.get<sim::Kpb>().present = false;
    EXPECT_THAT(run("/tests 0,7"), AllOf(Passes(), Prints("TELKA PCI bridge controller not found\n")));
}

TEST_F(Ecccheck, FailsTheTestsOfEachKindOfErrorThatGoesUnseen) {
    // Tests 1, 3 and 5 rest on single-bit errors, 2 and 4 on double-bit ones, so this must leave 2
    // and 4 passing.
    ecc.errors_missed = KmcEcc::single_bit_seen;
    EXPECT_THAT(
        run("/tests 1-5"),
        AllOf(FailsWith("05601000",
                        "*** ECC Single-Bit Error Detection Failure \n*** Standard Error Code = 05601000 \n"),
              FailsWith("05603000"), FailsWith("05605000"), Prints("Test 2: PASSED"),
              Prints("Test 4: PASSED")));
    ecc.errors_missed = KmcEcc::double_bit_seen;
    EXPECT_THAT(run("/tests 1-5"),
                AllOf(FailsWith("05602000"), FailsWith("05604000", "iDouble-Bit"), ExitsWith(0)));
    ecc.errors_missed = 0;
    // No error is missed now, but each one raises both flags. A flag too many has to fail a test
    // just as a missing one does.
    ecc.errors_also_flagged = KmcEcc::single_bit_seen | KmcEcc::double_bit_seen;
    EXPECT_THAT(run("/tests 1-5"), Not(Prints("PASSED")));
}

TEST_F(Ecccheck, ReportsWrongAddressesAndUncorrectedData) {
    // Bit 6 of the latched address is inverted, so the error injected at 200000H is reported at
    // 200040H.
    ecc.latch_bits_flipped = 0x40;
    ecc.corrects = false;
    EXPECT_THAT(run("/tests 3-5"),
                AllOf(FailsWith("05603001", "address =   200000, Received error address =   200040\n"),
                      FailsWith("05604001"),
                      Prints("*** Single-Bit Error Correction Is Not Working\n"
                             "*** Expected value = 0, Received value = 1\nTest 5: FAILED\n")));
}

TEST_F(Ecccheck, DropsOrFailsWhatCannotRun) {
    EXPECT_THAT(run("/tests 8"), FailsWith("05600000", "*** Invalid test number\n"));
    // Within a list that begins with test 0 the tests that cannot run are skipped. Test 2 asked
    // for alone has no self-sense before it, so it fails and says why.
    pc.get<sim::Pelo>().present = false;
    EXPECT_THAT(run("/tests 0-7"), AllOf(Prints("Test 0: FAILED"), Prints("Test 5: SKIPPED\nIn ecc_sbe"),
                                         Prints("Test 7: SKIPPED")));
    EXPECT_THAT(run("/tests 2"),
                FailsWith("05606000", "*** Telka K7215 JE Memory Controller is not found \n"));
}

TEST_F(Ecccheck, CtrlBreakInTheMiddleOfAnInjectionUndoesEverything) {
    pc.console.press_ctrl_break_after("First SBE");
    EXPECT_THAT(run("/tests 1 /v"), ExitsWith(2));
}

}  // namespace

/*
 * Runs the aic78chk program on a simulated PC with two adapters and matches its error codes and
 * text. A test puts a fault into an adapter, the PCI BIOS or the package, asks for a program test
 * by number and expects the code of that fault. Where test 0 is run first, it sees good adapters,
 * and the fault is set only afterwards. Faults last from run to run within a test until they are
 * replaced.
 */
#include "sim/devices/aic78.h"
#include "tests/support/fixture.h"

namespace {

using sim::Aic78;

class Aic78chk : public ProgramTest {
protected:
    Aic78chk() : ProgramTest("aic78chk") {}

    Aic78& second = pc.get<Aic78>(1);
};

TEST_F(Aic78chk, PassesTwoGoodAdaptersAndKeepsTheirContents) {
    sample_package();
    EXPECT_THAT(run("/v"), AllOf(Passes(), Prints("Version Number = 2.10   (BX = 0210)\n"),
                                 Prints("No Special Cycles are supported\n(AL = 1)\n"),
                                 Prints("Autosense found 2 Devices \n")));
    EXPECT_EQ(drive.record("ADAPTEC_DEVICE_ID_01"), "0x7178");
    EXPECT_THAT(run("/tests 2"), AllOf(ExitsWith(0xFF), Not(Prints("Error Code"))));
    // Test numbers are read as decimal but reported in hexadecimal, so 26 comes back as 1a. In
    // spite of the error text the exit code expected here is 0.
    EXPECT_THAT(run("/tests 26,1"), AllOf(ExitsWith(0), Prints("ERROR AIC78CHK  Invalid Test Number = 1a\n"
                                                               "Standard Error Code = 06800003\n")));
}

TEST_F(Aic78chk, FindsAStuckBitInEachMemoryAndStillRestoresTheRest) {
    run("/tests 0");
    // After the memory and the offset come the bits that read as 0, then those that read as 1:
    // 0x80 as the last value turns 1 into 81, and 0x80 as the one before turns fe into 7e. SCB
    // offsets are reported in pages of 20h bytes, so 0x1FF is page f, byte 1f.
    const struct {
        Aic78::StuckBits stuck;
        std::string code, text;
    } cases[] = {
        {{&second.registers, 0x5F, 0, 0x80},
         "06801015",
         "*** ERROR AIC78CHK\nCompare Error SCRATCH RAM ONES TEST device 1\n"
         "Actual Data == 81, Expected == 1  at address e45f\n"},
        {{&second.registers, 0x20, 0x80}, "06801016", "Actual Data == 7e, Expected == fe"},
        {{&second.sequencer_ram, 0x3FF, 0, 0xA0}, "06803018", "Address 3ff \nexpected = aa  actual = aa \n"},
        {{&second.registers, 0x67, 0x40}, "06804019", "ACCUM REGISTERS ONES"},
        {{&second.registers, 0x64, 0x80}, "0680401a", "ACCUM REGISTERS ZEROS"},
        {{&second.fifo, 9, 0x01}, "0680501b", "DATA_FIFO Compare Error \nExpected = 9 Actual 8 \n"},
        {{&second.fifo, 0, 0x02}, "0680501c", "Expected = aa Actual a8"},
        {{&second.fifo, 0, 0x01}, "0680501d", "Expected = ff Actual fe"},
        {{&second.scb_array, 0x1FF, 0x80}, "0680601e", "Expected = ff Actual 7f Page f Byte 1f\n"},
        {{&second.scb_array, 0x100, 0x02},
         "0680601f",
         "AA55 pattern \nExpected = aa Actual a8 Page 8 Byte 0\n"},
        {{&second.scb_array, 0x100, 0x01}, "06806020", "FF00 Pattern\n"},
    };
    for (const auto& [stuck, code, text] : cases) {
        second.stuck = stuck;
        // The fourth and fifth digits of a code are the test number: 0680601e gives "06", so each
        // case runs only the test that should find it.
        EXPECT_THAT(run("/tests " + code.substr(3, 2)), FailsWith(code, text));
    }
}

// A running sequencer uses the same registers, so the tests touch none of them unless it says it has stopped.
TEST_F(Aic78chk, FailsAnAdapterWhoseSequencerDoesNotPause) {
    run("/tests 0");
    second.ignores_pause = true;
    // Test 2 is left out because asking for it ends with 0xFF and no error code, as checked above.
    for (const int test : {1, 3, 4, 5, 6}) {
        EXPECT_THAT(run(sim::format("/tests %d", test)),
                    AllOf(FailsWith("06800002", "During Controller Initialization * \n"),
                          Prints(sim::format("Test %d: FAILED", test))));
        // The failure text alone would not show that the registers were left alone; this count
        // does.
        EXPECT_EQ(second.used_while_running, 0) << test;
        EXPECT_EQ(second.registers[Aic78::host_control], 0x02) << test;
    }
}

TEST_F(Aic78chk, ChecksThePackageAgainstTheBus) {
    const std::string good =
        "NUMBER_OF_DEVICES = 1\nADAPTEC_CONTROLLER_VENDOR_ID_00 = 0x9004\nADAPTEC_DEVICE_ID_00 = 0x8078\n"
        "ADAPTEC_REVISION_LEVEL_00 = 3\nADAPTEC_DEVICE_INDEX_00 = 0\n";
    const std::pair<const char*, testing::Matcher<RunResult>> cases[] = {
        {"", Passes()},
        {"NUMBER_OF_DEVICES = 0", Passes()},
        {"NUMBER_OF_DEVICES = 9", FailsWith("06800008")},
        {"NUMBER_OF_DEVICES = 2", FailsWith("06800009", "ADAPTEC_CONTROLLER_VENDOR_ID_01 in cfg")},
        {"ADAPTEC_CONTROLLER_VENDOR_ID_00 = 1", FailsWith("0680000a")},
        {"ADAPTEC_DEVICE_ID_00 = 0x7278", FailsWith("0680000c")},
        {"ADAPTEC_DEVICE_INDEX_00 = 1", AllOf(FailsWith("06801005"), FailsWith("0680000e", "AH = 0x86"))},
        {"ADAPTEC_REVISION_LEVEL_00 = 4", FailsWith("06800013", "is = 4 \nActual Revsion ID is = 3 \n")},
    };
    // The line is added after the good package, and the later of two equal names counts:
    // NUMBER_OF_DEVICES = 9 fails although a 1 stands before it.
    for (const auto& [line, verdict] : cases) {
        package(good + line);
        EXPECT_THAT(run("/tests 1 /v"), verdict) << line;
    }
    package("");
    // An empty package is a different failure from a bad device count, so the code for the count
    // must not appear.
    EXPECT_THAT(run("/tests 1"), AllOf(FailsWith("06800002"), Not(Prints("06800008"))));
}

TEST_F(Aic78chk, ReportsAFailingOrMissingPciBios) {
    run("/tests 0");
    for (const auto& [offset, own_code, code] : {std::tuple{0x10, "06801006", "0680000f"},
                                                 {0x14, "06801006", "06800010"},
                                                 {0x3C, "06801007", "06800011"},
                                                 {0x08, "06801007", "06800012"}}) {
        // DI holds the configuration register in these PCI BIOS calls, so only accesses to one
        // register fail. Two codes are expected: own_code comes with the BIOS status in AH, and
        // code tells apart registers that share an own_code, such as 0x10 and 0x14.
        pc.pci_bios.fault = [offset](const sim::Call& call) { return call.di == offset ? 0x87 : 0; };
        EXPECT_THAT(run("/tests 1 /v"), AllOf(FailsWith(own_code, "AH = 0x87"), FailsWith(code)));
    }
    pc.pci_bios.signature = 0;
    EXPECT_THAT(run("/tests 1 /v"), AllOf(FailsWith("06800004"), FailsWith("06800001")));
    // Without /v the same missing BIOS ends the program silently, with only the exit code to tell.
    EXPECT_THAT(run("/tests 1"), AllOf(ExitsWith(0xFF), Not(Prints("Test"))));
}

TEST_F(Aic78chk, CtrlBreakAtAnyPrintLeavesTheAdaptersAsFound) {
    run("/tests 0");
    // The stuck bit sends test 6 down its error path, so breaks are also tried at the prints of a
    // failure.
    second.stuck = {&second.scb_array, 0x1FF, 0x80};
    EXPECT_THAT(break_at_every_print("/tests 3,6"), FailsWith("0680601e"));
}

TEST_F(Aic78chk, NeverTakesThePcsOwnPortsForAnAdapter) {
    run("/tests 0");
    // With an I/O base of zero, host_control would fall on the port equal to its bare offset,
    // which belongs to the PC itself. The check stays active for all the runs below.
    pc.ports.on_write = [](uint16_t port, uint32_t) { EXPECT_NE(port, Aic78::host_control); };
    second.set(0x10, 4, 1);
    EXPECT_THAT(run("/tests 1 /v"), FailsWith("0680000f"));
    second.present = false;
    pc.console.press_ctrl_break_after("does not exist");
    EXPECT_THAT(run("/tests 1 /v"), ExitsWith(2));
    pc.get<Aic78>().present = false;
    EXPECT_THAT(run("/tests 0 /v"), AllOf(FailsWith("068000FF"), Not(Prints("does not exist"))));
}

}  // namespace

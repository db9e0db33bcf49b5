/*
 * Runs the parallel port test program against a simulated port, its loopback plugs and several
 * super I/O chips. The fixture starts with an active plug and a package that names the port but no
 * chip; fit_chip() adds a chip and lets test 0 find it. Bodies then change plug, pins or chip and
 * expect a given error code. Such changes last until the test ends, so a later run in the same
 * body builds on them.
 */
#include "sim/devices/active_plug.h"
#include "sim/devices/super_io_chips.h"
#include "tests/support/fixture.h"

namespace {

using sim::connector_pin;

class Lptcheck : public ProgramTest {
protected:
    Lptcheck() : ProgramTest("lptcheck", Fitted::nothing) {
        port.plug = active;
        sample_package("port = 0x378\nsio_type = 0\nsio_port = 0\n");
    }

    // Writes the package afresh, without the port and chip lines of the constructor, so the run of
    // test 0 has to find these values itself.
    void fit_chip(int type, uint16_t index_port) {
        sim::fit_super_io_chip(pc, type, index_port);
        sample_package();
        EXPECT_THAT(run("/tests 0"), Passes());
    }

    sim::ParallelPort& port = pc.add<sim::ParallelPort>();
    std::shared_ptr<sim::ActivePlug> active = std::make_shared<sim::ActivePlug>();
    std::shared_ptr<sim::PassivePlug> passive = std::make_shared<sim::PassivePlug>();
};

struct Chip {
    int type;
    uint16_t index_port;
    // Numbers of the tests for modes that the chip lacks. Test 0 drops them, and a full run must
    // show them as skipped: 9 and 10 for type 3.
    std::set<int> dropped_tests;
};

// GoogleTest finds this by its argument type and uses the text in the test names, so it may hold
// only letters, digits and underscores.
void PrintTo(const Chip& chip, std::ostream* out) { *out << "Type" << chip.type; }

class LptcheckChips : public Lptcheck, public testing::WithParamInterface<Chip> {};

TEST_P(LptcheckChips, FindsTheChipAndPassesEveryModeThatItHas) {
    const auto& [type, index_port, dropped_tests] = GetParam();
    fit_chip(type, index_port);
    EXPECT_EQ(drive.record("sio_type"), std::to_string(type));
    EXPECT_EQ(drive.record("sio_port"), sim::format("0x%X", index_port));
    EXPECT_EQ(drive.record("LPT1", "display.cfg"), "0x378");

    const RunResult result = run();
    EXPECT_THAT(result, Passes());
    for (int test = 5; test <= 10; ++test) {
        EXPECT_THAT(result, Prints(sim::format("Test %d: %s", test,
                                               dropped_tests.contains(test) ? "SKIPPED" : "PASSED")));
    }
    EXPECT_THAT(result, Prints("No longer supported.  Use DOVRA.EXE.\nTest 6: PASSED"));
    EXPECT_FALSE(active->selected());
}

TEST_P(LptcheckChips, PutsTheChipBackAfterCtrlBreak) {
    fit_chip(GetParam().type, GetParam().index_port);
    pc.console.press_ctrl_break_after("Initialized chipset.");
    // Type 3 has no test 10, so test 7 stands in to make the program set up the chip.
    EXPECT_THAT(run(GetParam().type == 3 ? "/tests 7 /v" : "/tests 10 /v"),
                AllOf(ExitsWith(2), Prints("SIO registers restored")));
}

INSTANTIATE_TEST_SUITE_P(, LptcheckChips,
                         testing::Values(Chip{1, 0x398, {}}, Chip{2, 0x24, {8}}, Chip{3, 0x26E, {9, 10}},
                                         Chip{4, 0x15C, {}}, Chip{5, 0x3F0, {}}),
                         testing::PrintToStringParamName());

TEST_F(Lptcheck, TouchesNoPortThatTheBiosDoesNotConfirm) {
    // The parallel port and the chips' index ports lie at 0x100 or above, so a write to one of
    // them fails the test, while the system board's own ports stay allowed.
    pc.ports.on_write = [](uint16_t address, uint32_t) { EXPECT_LT(address, 0x100); };
    package("");
    const std::pair<const char*, testing::Matcher<RunResult>> cases[] = {
        {"", FailsWith("00901001", "\"port\" in the .PKG file\nor the \"/port\"")},
        {"/lpt 4", FailsWith("00901001", "\"/lpt\"")},
        {"/lpt 0xFFFF /acfg", FailsWith("00901001", "\"/lpt\"")},
        {"/lpt 2 /port 0x278", FailsWith("00901003", "LPT2 was not found.")},
        {"/port 0x3BC", FailsWith("00901004", "Expected Port Address: 03BCH\nReceived Port Address: 0378H")},
    };
    for (const auto& [switches, verdict] : cases)
        EXPECT_THAT(run("/tests 1 " + std::string(switches)), verdict);
    EXPECT_EQ(run("/tests 0 /lpt 2").output, "Test 0: FAILED\n");
    // The last run finds a confirmed port and has to write to it.
    pc.ports.on_write = nullptr;
    EXPECT_THAT(run("/tests 1 /acfg"), Passes());
}

TEST_F(Lptcheck, FindsStuckRegisterBitsAndAFloatingBus) {
    pc.clock.port_time = 100 * sim::microsecond;
    port.data_bits_stuck_low = 0x20;
    port.control_bits_stuck_low = 0x10;
    // With bit 5 stuck low, FFh comes back as DFh.
    EXPECT_THAT(run("/tests 2,3,1"),
                AllOf(FailsWith("00902005", "Expected: FFH    Received: DFH"),
                      FailsWith("00903006", "Expected: 10H    Received: 00H"), ExitsWith(0xFF)));
    port.bus_floats = true;
    EXPECT_THAT(run("/tests 2,3"), AllOf(FailsWith("00902007"), FailsWith("00903007")));
}

TEST_F(Lptcheck, MapsThePassivePlugAndNamesBadPins) {
    port.plug = passive;
    EXPECT_THAT(run("/tests 2-5 /v"),
                AllOf(Passes(), Prints("Outputs  --------- ---------\npin  2 = 000010000 000010000\n"),
                      Prints("pin 17 = 100000000 100000000\n")));
    port.open_pins = connector_pin(13);
    EXPECT_THAT(run("/tests 4"),
                FailsWith("00904009", "pin(s) 13 expected to be connected\nto output pin 1,"));
    // Closes pin 13 again, so that the next run reports the floating pins alone.
    port.open_pins = 0;
    port.floating_pins = connector_pin(12) | connector_pin(11);
    EXPECT_THAT(run("/tests 4"), FailsWith("00904008", "pin(s) 11,12 changed and did not return"));
    package("port = 0x378");
    // The new package lacks the pin map, and the first entry looked for is named in the error.
    EXPECT_THAT(run("/tests 4"), FailsWith("00904002", "parameter: prtd0_pin_2"));
}

TEST_F(Lptcheck, ExpectsNothingOfControlPinsWhenADataPinDrivesOne) {
    port.plug = passive;
    // Data pin 3 drives pin 1, itself a control output, as well as pin 13.
    passive->wires = {{2, 15}, {3, 1}, {3, 13}};
    // The 15 is the length of the text replaced. If the sample package had no such line, find()
    // would return npos and replace() would throw.
    std::string lines = drive.read("lptcheck.pkg");
    package(lines.replace(lines.find("prtd1_pin_3 = 0"), 15, "prtd1_pin_3 = 2"));
    // Leaves all data pins high before the program starts, so it cannot count on finding them low.
    pc.ports.write(0x378, 1, 0xFF);
    EXPECT_THAT(run("/tests 4 /v"), AllOf(Passes(), Prints("pin  3 = 000100001 000100001\n")));
}

TEST_F(Lptcheck, NeedsARealInterruptFromEitherPlug) {
    pc.clock.block_time = 50 * sim::microsecond;
    // IRQ numbers end at 15, so 16 is refused as a bad switch; 11 is valid, but nothing arrives on
    // it.
    EXPECT_THAT(run("/tests 5 /irq 16"), FailsWith("00905001", "\"/irq\""));
    EXPECT_THAT(run("/tests 5 /irq 11"), FailsWith("0090500D"));
    port.interrupt_connected = false;
    // Stays latched in the interrupt controller until the program lifts the mask. It must not pass
    // for the interrupt that the test itself provokes.
    pc.pic.pulse(7);  // an old request, waiting behind the mask
    EXPECT_THAT(run("/tests 5"), FailsWith("0090500D", "Parallel interrupt did not occur."));
    port.plug = passive;
    EXPECT_THAT(run("/tests 5"), FailsWith("0090500D"));
    // Pin 10 is the acknowledge input that raises the interrupt. With it open the error is 0C and
    // no longer 0D.
    port.open_pins = connector_pin(10);
    EXPECT_THAT(run("/tests 5"), FailsWith("0090500C"));
}

TEST_F(Lptcheck, UndoesEverythingAfterCtrlBreakAtAnyPrint) {
    fit_chip(5, 0x3F0);
    // The check runs after each break, wherever it struck: the plug must have been deselected by
    // then.
    EXPECT_THAT(break_at_every_print("/tests 5,9 /v", [&] { EXPECT_FALSE(active->selected()); }),
                AllOf(Passes(), Prints("Restoring IRQ mask\nRestoring original IRQ handler\n")));
}

TEST_F(Lptcheck, ReportsAnActivePlugThatDoesNotPlayAlong) {
    active->accepts_modes = false;
    EXPECT_THAT(run("/tests 5,7"), AllOf(FailsWith("0090500B"), FailsWith("0090700B")));
    // The plug still refuses modes as well, but the missing address acknowledge comes first and
    // gives its own code.
    active->acknowledges_address = false;
    EXPECT_THAT(run("/tests 5,7"), AllOf(FailsWith("0090500F"), FailsWith("0090700A")));
    port.plug = nullptr;
    EXPECT_THAT(run("/tests 8"), FailsWith("0090800A"));
}

TEST_F(Lptcheck, NamesTheModeThatCorruptsData) {
    fit_chip(1, 0x2E);
    // Bit 3 is lost on the way in, so AAh arrives as A2h. Tests 7 and 8 still pass, and only the
    // modes of tests 9 and 10 show it.
    port.incoming_bits_stuck_low = 0x08;
    EXPECT_THAT(run("/tests 7-11"),
                AllOf(Prints("Test 7: PASSED\nTest 8: PASSED\n"),
                      FailsWith("0090900E", "Bidirectional mode read failure.  Expected=AAH, Received=A2H"),
                      FailsWith("0090A00E", "EPP mode"), Prints("not yet supported\nTest 11: FAILED\n")));
}

TEST_F(Lptcheck, TakesTheChipFromTheSwitchesOfSelfSense) {
    // Fits the chip without fit_chip(), whose run of test 0 would leave records; here the switches
    // are the only source.
    sim::fit_super_io_chip(pc, 4, 0x2E);
    package("");
    EXPECT_THAT(run("/tests 10 /port 0x378 /type 4 /sio 0x2E"), Passes());
    EXPECT_THAT(run("/tests 10 /port 0x378 /type 6"), FailsWith("0090A001", "\"/type\""));
    EXPECT_THAT(run("/tests 10 /port 0x378 /type 4"), FailsWith("0090A001", "\"/sio\""));
}

TEST_F(Lptcheck, RetriesQuietlyOnceTheOperatorHasLooked) {
    port.plug = nullptr;
    // The x is typed before the run, the space only once the program waits for a key. The plug is
    // fitted at that moment, so the retry can pass.
    pc.console.type("x");
    pc.console.on_key_wait = [&] {
        port.plug = active;
        pc.console.type(" ");
    };
    EXPECT_THAT(run("/tests 7 /retry"), AllOf(Passes(), Prints("press a key to retry test...\n")));
    // An unknown test number is no matter for the operator, so it fails without the prompt.
    EXPECT_THAT(run("/tests 7,12 /retry"), AllOf(FailsWith("0090C000"), Not(Prints("press a key"))));
    EXPECT_THAT(run("/tests 4 /retry").output, testing::StartsWith("Check the parallel loopback"));
}

}  // namespace

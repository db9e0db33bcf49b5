/*
 * Drives the fpcheck program against a simulated Fenwo panel behind a PCF8584 bus controller, and
 * checks its exit code, its text and the commands the panel received. The fixture is an operator
 * who reads the program's output: prompts become contact movements after a reaction time, and
 * questions are answered from the LEDs that are really lit. Tests change the reaction time, the
 * willingness to retry or the state of a device, then run the program. Changes stay in force for
 * later runs in the same test, so the order of cases matters.
 */
#include "sim/devices/fenwo_panel.h"
#include "sim/devices/pcf8584.h"
#include "tests/support/fixture.h"

namespace {

using sim::FenwoPanel;

class Fpcheck : public ProgramTest {
protected:
    Fpcheck() : ProgramTest("fpcheck") {
        sample_package("TIME_OUT = 4\n");
        pc.console.on_question = [this](const std::string& question) { return answer(question) ? "y" : "n"; };
        pc.console.on_output = [this](std::string_view text) { follow_prompt(text); };
    }

    // Checked after every test of this fixture: an NMI that arrived with no handler of the program
    // in place would be counted here. The derived destructor runs before the base class is
    // destroyed, so pc can still be used.
    ~Fpcheck() override { EXPECT_EQ(pc.bios.unhandled_nmis, 0); }

    static bool has(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }

    // RETRY is looked for first and depends on the test, not on the panel. A question about one
    // LED looks at its bit alone, while LEDS ON needs exactly the full set and LEDS OFF needs
    // none. Anything else is answered with yes.
    bool answer(const std::string& question) const {
        if (has(question, "RETRY")) return retries;
        if (has(question, "POWER FAILURE")) return panel.lit() & FenwoPanel::power_fault;
        if (has(question, "COOLING FAILURE")) return panel.lit() & FenwoPanel::cooling_fault;
        if (has(question, "DRIVE FAILURE")) return panel.lit() & FenwoPanel::drive_fault;
        if (has(question, "LEDS ON")) return panel.lit() == FenwoPanel::all_leds;
        return !has(question, "LEDS OFF") || panel.lit() == 0;
    }

    // A text with "and HOLD" closes a contact, and one that starts with RELEASE or OPEN opens it;
    // other output is ignored. "CLOSE and HOLD LEFT COVER." thus closes the left switch after the
    // reaction time. Every name found in the text is acted on, not just the first.
    void follow_prompt(std::string_view text) {
        const std::pair<const char*, FenwoPanel::Contact> names[] = {
            {"POWER", FenwoPanel::power_button}, {"RESET", FenwoPanel::reset_button},
            {"NMI", FenwoPanel::nmi_button},     {"DOOR", FenwoPanel::door_switch},
            {"LEFT", FenwoPanel::left_switch},   {"RIGHT", FenwoPanel::right_switch},
        };
        const bool close = has(text, "and HOLD");
        if (!close && !text.starts_with("RELEASE") && !text.starts_with("OPEN")) return;
        for (const auto& [name, contact] : names) {
            if (has(text, name))
                pc.clock.after(reaction, [this, contact = contact, close] { panel.operate(contact, close); });
        }
    }

    bool retries = false;
    // At 1.5 seconds the operator is well inside the TIME_OUT of 4 that the constructor sets.
    // Tests raise this to make the operator late.
    sim::Time reaction = 1500 * sim::millisecond;
    FenwoPanel& panel = pc.get<FenwoPanel>();
    sim::SecureModeLine& secure_line = pc.get<sim::SecureModeLine>();
    sim::Pcf8584& pcf = pc.get<sim::Pcf8584>();
    sim::Backplane& backplane = pc.get<sim::Backplane>();
};

TEST_F(Fpcheck, PassesAGoodPanelUnattended) {
    EXPECT_THAT(run("/v"), AllOf(Passes(), Prints("INITIAL PELO GPIO REG:  1265\nPELO GPIO REG:  1285\n"),
                                 Prints("RESTORED PELO GPIO REG:  1265\n"),
                                 Prints("Actual Front Panel Firmware Revision = 0207h\n")));
    EXPECT_EQ(drive.record("chassis_status"), "0xC0C8");
    EXPECT_EQ(drive.record("Front-Panel (I2C):", "display.cfg"), "Found");
}

TEST_F(Fpcheck, PassesAGoodPanelWithTheOperator) {
    // The new wording for the switch has to keep the word LEFT, because follow_prompt finds the
    // contact by it.
    sample_package("randomize = YES\nCHASSIS_SW1_MSG = \"LEFT COVER\"");
    EXPECT_THAT(
        run("/tests 2-4,9-15,22,23,26,28,30"),
        AllOf(
            Passes(), Prints("CLOSE and HOLD LEFT COVER.\nOPEN LEFT COVER.\n"),
            Prints(
                "The RESET button is the SECOND button from the LEFT\nPUSH and HOLD the RESET button in.\n")));
    // A backplane that is not fitted is only mentioned; the LED test must still pass without it.
    backplane.unplug();
    EXPECT_THAT(run("/tests 2"), AllOf(Passes(), Prints("Primary Hot-Swap Controller not found.\n")));
}

TEST_F(Fpcheck, SendsEachSingleCommandAndResetsAfterEveryTest) {
    EXPECT_THAT(run("/tests 6-8,21"), Passes());
    // E6AA is the reset. Tests 6 to 8 send E6AD, E6AB and E6AA, each followed by a reset, and the
    // seventh entry is the reset after test 21.
    EXPECT_THAT(panel.commands, testing::ElementsAre(0xE6AD, 0xE6AA, 0xE6AB, 0xE6AA, 0xE6AA, 0xE6AA, 0xE6AA));
    // Nobody opens the door here, so test 26 fails, and test 21 after it has to fail as well.
    EXPECT_THAT(run("/tests 26,21"), AllOf(ExitsWith(0xFF), Prints("Test 21: FAILED")));
}

TEST_F(Fpcheck, NamesWhatChangedSinceSelfSense) {
    // Self-sense must run before the changes, because its records are what the later tests compare
    // with.
    run("/tests 0");
    panel.device_id = panel.revision = 9;
    // Flipping this bit turns 0207h into 0307h, the revision quoted in the failure. Opening the
    // left switch below likewise turns the recorded status C0C8h into C088h.
    panel.firmware ^= 0x0100;
    panel.operate(FenwoPanel::left_switch, false);
    EXPECT_THAT(
        run("/tests 17-19,25,26,29,32"),
        AllOf(FailsWith("06511008"), FailsWith("0651200A"), FailsWith("0651300C", "Actual Rev: 307h."),
              FailsWith("06519014", "Chassis Status read is C088h, with mask is 88h."),
              FailsWith("0651A010", "HARD DRIVE DOOR SWITCH Switch was closed"),
              FailsWith("0651D011", "LEFT CHASSIS SWITCH Switch was open"), FailsWith("06520000")));
}

TEST_F(Fpcheck, FindsBadLeds) {
    panel.dead_leds = FenwoPanel::cooling_fault;
    // One ignored command leaves the power LED on when it should go out, and the other keeps the
    // drive LED from coming on. The status read over the bus shows both, so they end in 00F, while
    // the dead cooling LED is found only by the operator's answer and ends in 003.
    panel.ignored_commands = {0xE610, 0xE615};
    EXPECT_THAT(
        run("/tests 2-4,10"),
        AllOf(FailsWith("0650200F",
                        "Power Fault LED was turned OFF. \nThe I2C Chassis Status indicated that it was ON."),
              FailsWith("06503003"), FailsWith("0650400F", "Drive Fault LED was turned ON."),
              FailsWith("0650A003")));
}

TEST_F(Fpcheck, DoesNotJudgeAnLedByAFailedRead) {
    // The status reply is cut short, so the program knows nothing about the LED and may report
    // only the failed read, 002.
    panel.short_replies = {0xE61A};
    EXPECT_THAT(run("/tests 3"), AllOf(FailsWith("06503002", "Parse"), Not(Prints("0650300F"))));
}

TEST_F(Fpcheck, FindsBadButtonsAndAMissingNmi) {
    panel.dead_contacts = FenwoPanel::power_button | FenwoPanel::door_switch;
    panel.nmi_line_open = true;
    // The reset contact dies only at the RELEASE prompt. It has closed properly by then and cannot
    // open again, so the second half of the test fails and not the first.
    pc.console.when_printed("RELEASE the RESET", [&] { panel.dead_contacts |= FenwoPanel::reset_button; });
    EXPECT_THAT(run("/tests 12-16"), AllOf(FailsWith("0650C00D", "POWER button closure"),
                                           FailsWith("0650D00E", "RESET button open"), FailsWith("0650E017"),
                                           FailsWith("0650F010"), FailsWith("06510005")));
}

TEST_F(Fpcheck, GivesTheOperatorThreeTriesOfTheWholeTimeOut) {
    retries = true;
    // Three tries of 4 seconds make 12, so an operator who needs 10 succeeds and one who needs 15
    // does not.
    reaction = 10 * sim::second;
    EXPECT_THAT(run("/tests 15"), Passes());
    reaction = 15 * sim::second;
    EXPECT_THAT(run("/tests 22"), FailsWith("06516010"));

    sample_package("TIME_OUT = 70");
    // Sixty seconds fit into a single wait of 70, so no retry may be offered.
    reaction = 60 * sim::second;
    EXPECT_THAT(run("/tests 23"), AllOf(Passes(), Not(Prints("RETRY"))));
}

TEST_F(Fpcheck, NamesWhatKeepsSecureModeFromWorking) {
    // The faults pile up except where a case undoes one: the third frees the line before it jams
    // the keyboard controller. Each later fault must therefore decide the code even with the
    // earlier ones still present.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { secure_line.stuck_at = true; }, "06518013"},
        {[&] { secure_line.stuck_at = false; }, "06518012"},
        {[&] { secure_line.stuck_at.reset(), pc.keyboard_controller.stuck_busy = true; }, "06518012"},
        {[&] { pc.get<sim::Pelo>().present = false; }, "06518015"},
        {[&] { pc.pci_bios.present = false; }, "06518016"},
    };
    for (const auto& [break_it, code] : cases) {
        break_it();
        EXPECT_THAT(run("/tests 12,24"), FailsWith(code));
    }
}

TEST_F(Fpcheck, NamesEachFaultOfTheBus) {
    // Faults in reception come first and faults in sending last. A frame that cannot be sent never
    // gets a reply, so the spoiler left over from the third case no longer matters.
    const std::tuple<std::function<void()>, const char*, int> cases[] = {
        {[&] { pcf.spoil_received = [](sim::I2cBytes& frame) { ++frame.back(); }; }, "Parse", 4},
        {[&] { pcf.spoil_received = [](sim::I2cBytes& frame) { frame.resize(81); }; }, "Receive", 4},
        {[&] { pcf.spoil_received = [](sim::I2cBytes& frame) { frame[0] |= 1; }; }, "Receive", 3},
        {[&] { pcf.lost_arbitrations = 120; }, "Send", 4},
        {[&] { pcf.bus_errors = 120; }, "Send", 5},
        {[&] { panel.unplug(); }, "Send", 2},
    };
    for (const auto& [break_it, stage, code] : cases) {
        break_it();
        EXPECT_THAT(run("/tests 5"),
                    FailsWith("06505002",
                              sim::format("to %s message on the I2C bus.\nCommand(E61A) sent to device at "
                                          "I2C address A2. Error Code: %d.",
                                          stage, code)));
    }
}

TEST_F(Fpcheck, SelfSenseSaysWhyItFoundNoPanel) {
    pc.clock.port_time = 50 * sim::microsecond;
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { panel.ignored_commands = {0xE601}; }, "102"},
        {[&] { panel.unplug(); }, "201"},
        {[&] { pcf.bus_stuck = true; }, "101"},
    };
    for (const auto& [break_it, code] : cases) {
        break_it();
        EXPECT_EQ(run("/tests 0").output,
                  "Did not find Front Panel, for Fenwo.\nError Code: " + code + "\nTest 0: FAILED\n");
    }
    // Only the first case reaches the panel, which logs the command even though it ignores it. The
    // single entry also shows that the command is not repeated.
    EXPECT_THAT(panel.commands, testing::ElementsAre(0xE601));
    EXPECT_EQ(drive.record("Front-Panel (I2C):", "display.cfg"), "Not Found");
}

TEST_F(Fpcheck, CtrlBreakLeavesNoModeNoLedAndNoHook) {
    // The operator is made far too slow to act before Ctrl-Break is pressed.
    reaction = 1000 * sim::second;
    for (const auto& [test, prompt] :
         {std::pair{"2", "LED ON"}, {"10", "LEDS ON"}, {"12", "PUSH"}, {"14", "PUSH"}}) {
        pc.console.press_ctrl_break_after(prompt);
        EXPECT_THAT(run(std::string("/tests ") + test), ExitsWith(2)) << test;
    }
}

TEST_F(Fpcheck, CtrlBreakReleasesOnlyTheBackplanesThatAreFitted) {
    sim::Backplane& secondary = pc.get<sim::Backplane>(1);
    // The second backplane is unplugged after the first round, so the second round runs without
    // it.
    for (int round = 0; round < 2; ++round, secondary.unplug()) {
        pc.console.press_ctrl_break_after("LED ON");
        EXPECT_THAT(run("/tests 2"), AllOf(ExitsWith(2), Not(Prints("ERROR"))));
    }
    // The three commands come from the first round alone; the clean-up of the second must not try
    // to reach the missing board.
    EXPECT_THAT(secondary.commands, testing::ElementsAre(0xE601, 0xE804, 0xE6AA));
}

}  // namespace

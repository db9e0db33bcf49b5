/*
 * Drives the fpccheck program on a simulated PC with a front panel controller and a BMC, and
 * compares its exit code, printed text and records with what is expected. The fixture plays the
 * operator: it answers questions from the state of the failure LED, and tests turn printed prompts
 * into button presses and switch changes on the simulated clock. A test sets up device state or
 * faults first and then calls run, often several times on one machine. Settings therefore carry
 * over to later runs unless the test sets them again.
 */
#include "sim/devices/bmc.h"
#include "sim/devices/fpc.h"
#include "tests/support/fixture.h"

namespace {

using sim::Fpc;

class Fpccheck : public ProgramTest {
protected:
    Fpccheck() : ProgramTest("fpccheck") {
        // The module times its waits by reading port 61h; slower reads get through them sooner.
        pc.clock.port_time = 10 * sim::microsecond;
        // The whole || expression is the condition of the ?: operator, so a question gets Y if it
        // does not mention the failure LED, or if it does and the LED is really lit. RETRY is
        // answered before that, always with N, so the operator never asks for another try.
        pc.console.on_question = [this](const std::string& question) {
            if (question.find("RETRY") != std::string::npos) return "N";
            return question.find("FAILURE LED") == std::string::npos || fpc.fail_led_lit() ? "Y" : "N";
        };
    }

    // The operator does this a second after the prompt.
    void when_told(const std::string& prompt, std::function<void()> action) {
        // Both lambdas copy what they use, because they run long after the caller's arguments are
        // gone.
        pc.console.when_printed(prompt, [=, this] { pc.clock.after(sim::second, action); });
    }

    // The power and reset buttons are let go at a second prompt, while the NMI button is pressed
    // at its RELEASE prompt and not let go here. A test that wants an idle or half-obedient
    // operator leaves this call out.
    void operate_buttons() {
        for (const auto& [name, button] :
             {std::pair{"POWER", Fpc::power_button}, {"RESET", Fpc::reset_button}}) {
            when_told(sim::format("HOLD the %s", name), [this, held = button] { fpc.press(held); });
            when_told(sim::format("RELEASE the %s", name), [this, held = button] { fpc.release(held); });
        }
        when_told("RELEASE the NMI", [this] { fpc.press(Fpc::nmi_button); });
    }

    sim::Bmc& bmc = pc.get<sim::Bmc>();
    Fpc& fpc = pc.get<Fpc>();
};

TEST_F(Fpccheck, PassesOnEitherInterfaceAndRecordsWhich) {
    sample_package();
    EXPECT_THAT(run(), Passes());
    EXPECT_EQ(drive.record("I2C_INTERFACE"), "RAVLUX");
    EXPECT_EQ(drive.record("FPC_ROM_CHECKSUM"), "0x7A31");
    bmc.interface = sim::Bmc::Interface::torvek;
    EXPECT_THAT(run(), Passes());
    EXPECT_EQ(drive.record("I2C_INTERFACE"), "TORRVEK");
    EXPECT_THAT(run("/tests 6"), Passes());
}

// The last byte of a frame makes the bytes from the third one on add up to zero: 20 + 06 + 04 =
// 2A, and 100 - 2A = D6. In the reply 22 + 04 + 04 + 55 = 7F, which gives 81. The sequence number
// sits in the upper six bits of the fourth byte, so 06 and 04 both carry number 1.
TEST_F(Fpccheck, TracesFramesAndExchanges) {
    EXPECT_THAT(run("/tests 6 /v"), Prints("Message Sent:  18 C6 20 06 04 D6\n\nTotal Retry Count 0\n"
                                           "Sending I2C Message\n\n Message sent, waiting for response.\n"
                                           "Dumping SMS event Message Buffer.\n1e c2 22 04 04 55 81 \n"
                                           "I2C DATA0 = 55\nSelf Test Status: 55 \n"));
    EXPECT_THAT(run("/tests 6 /vv"),
                AllOf(Passes(), Prints("Waiting for Cbuf ready\nOUT..Data = 50h Cntrl = 42h  \n")));
}

TEST_F(Fpccheck, RidesOutTroubleOnTheRoadButNotForEver) {
    // Each row points at a device's fault counter and gives the number of faults a run must
    // survive and the stage that the failure text must name.
    const std::tuple<int*, int, const char*> faults[] = {
        {&fpc.lost_replies, 5, "Receive"}, {&fpc.corrupted_replies, 5, "Parse"},
        {&fpc.empty_replies, 5, "Parse"},  {&fpc.misnumbered_replies, 5, "Receive"},
        {&bmc.broken_reads, 5, "Receive"}, {&bmc.refused_frames, 5, "Send"},
    };
    for (const auto& [count, survivable, stage] : faults) {
        *count = survivable;
        // Five faults must pass and six must fail, which pins the limit at six tries. The counter
        // is set before both runs because a run uses it up.
        EXPECT_THAT(run("/tests 6"), Passes()) << stage;
        *count = survivable + 1;
        EXPECT_THAT(
            run("/tests 6"),
            FailsWith("07806002", sim::format("4.03\nFailed while trying to %s message on the I2C bus.\n"
                                              "Command(4) sent to device at I2C address 22.",
                                              stage)));
    }
}

TEST_F(Fpccheck, SkipsStaleRepliesUnlessTheyNeverEnd) {
    // Stale replies are read past within one try, so no retry may be counted for them. A thousand
    // of them must end in a Receive failure and not in an endless wait.
    fpc.stale_first = 3;
    EXPECT_THAT(run("/tests 6 /v"), AllOf(Passes(), Prints("Invalid Sequence Number EX: 1, RCVD: 21\n"),
                                          Not(Prints("Total Retry Count 1"))));
    fpc.stale_first = 1000;
    EXPECT_THAT(run("/tests 6"), FailsWith("07806002", "Receive"));
}

// A whole reply is five header bytes, the data and a checksum. Eleven data bytes make 17, which is
// still accepted, and twelve make 18, which is not. One data byte makes 7, so a cut to 5 loses the
// data and the checksum, and a cut to 3 ends inside the header.
TEST_F(Fpccheck, RefusesRepliesThatAreTooShortOrTooLong) {
    // A self test's reply with so many data bytes, cut to `length`.
    const auto answer_with = [this](size_t data_bytes, size_t length) {
        sim::I2cBytes reply = {0x1E, 0xC2, 0x22, 0x04, 0x04};
        reply.insert(reply.end(), data_bytes, 0x55);
        reply.push_back(sim::i2c_checksum(reply, 2));
        reply.resize(length);
        // The handler needs its own copy of the reply, since it stays installed after this helper
        // has returned.
        fpc.on_request = [=, this](const Fpc::Request&) { bmc.replies.push_back(reply); };
        return run("/tests 6");
    };
    // With the controller itself silent, the reply made up above is the one the program gets.
    fpc.silent = true;
    EXPECT_THAT(answer_with(11, 17), Passes());
    EXPECT_THAT(answer_with(12, 18),
                AllOf(FailsWith("07806002", "Parse"), Prints("Excessive message length. ")));
    EXPECT_THAT(answer_with(1, 5), FailsWith("07806002", "Parse"));
    EXPECT_THAT(answer_with(1, 3), FailsWith("07806002", "Parse"));
}

TEST_F(Fpccheck, KeepsInStepWhenTheSequenceNumberWraps) {
    package("EEPROM_START = 0\nEEPROM_END = 9");  // seven messages a cell
    // Ten cells at seven messages each make 70, more than six bits can number. FE is number 63
    // with 2 in the low bits; 02 would be number 0, which must not follow it in a frame that
    // starts with 18 C6.
    EXPECT_THAT(run("/tests 15 /v"), AllOf(Passes(), Prints(" 20 FE 1C"), Not(Prints(" 18 C6 20 02 ")),
                                           Not(Prints("Total Retry Count 1"))));
}

TEST_F(Fpccheck, ReportsTheCompletionCodeOfATorvek) {
    bmc.interface = sim::Bmc::Interface::torvek;
    bmc.reply_completion = 0xC3;
    // The BMC reports this error itself, so the text names its command 50 and the code ends in
    // 019, where a lost or garbled panel reply ends in 002.
    EXPECT_THAT(run("/tests 6"), FailsWith("07806019",
                                           "receive response command(50) in the BMC.\n"
                                           "Error Code: C3 : Timeout Processing Command"));
}

TEST_F(Fpccheck, SelfSenseSaysWhatIsMissing) {
    const auto verdict = [&](const char* key) { return drive.record(key, "display.cfg"); };
    fpc.faulty_command = 0x24;
    fpc.empty_replies = Fpc::always;
    run("/tests 0");
    EXPECT_FALSE(drive.record("FPC_ROM_CHECKSUM"));
    fpc.device_id = 2;
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    EXPECT_EQ(verdict("(I2C) Front Panel Controller:"), "Incorrect I2C ID Found");
    fpc.unplug();
    run("/tests 0");
    EXPECT_EQ(verdict("(I2C) Front Panel Controller:"), "Not Found");
}

TEST_F(Fpccheck, FailsWithoutABmc) {
    bmc.absent = true;
    EXPECT_THAT(run("/tests 0"), ExitsWith(0xFF));
    EXPECT_THAT(drive.read("display.cfg"), HasSubstr("Not Supported"));
    // The limit is on the clock's absolute reading, so this check has to stay ahead of the next
    // run.
    EXPECT_LT(pc.clock.now(), 5 * sim::second);
    EXPECT_THAT(run("/tests 6"), AllOf(FailsWith("07806002", "Send"), Prints("Busy bit timeout.\n")));
}

// The codes are built from 078, the test number as two hex digits and three digits for the error,
// so test 19 gives 07813010. Number 22 gets error 000, yet the run exits with 0 after test 6.
TEST_F(Fpccheck, HoldsTheControllerAgainstThePackage) {
    // The Matcher type lets rows with different kinds of matcher share one table. In the second
    // row for test 9, 0x317A is the real checksum 0x7A31 with its bytes swapped, and it must be
    // refused.
    const std::tuple<const char*, const char*, testing::Matcher<RunResult>> cases[] = {
        {"1", "fp_id_allowed_00 = 2", FailsWith("07801008", "Actual ID: 1h")},
        {"2", "fp_rev_not_allowed_00 = 2", FailsWith("07802009")},
        {"3", "fp_firmware_allowed_00 = 0x214", FailsWith("0780300C", "Actual Rev: 114h.")},
        {"7", "", FailsWith("07807014", "Expected value is C810h, with mask is 800h.")},
        {"9", "", FailsWith("07809001", "'FPC_ROM_CHECKSUM'")},
        {"9", "FPC_ROM_CHECKSUM = 0x317A", FailsWith("07809005", "Received: 0x7A31")},
        {"19", "CHASSIS_SW3_MSG = LID", FailsWith("07813010", "The LID was closed")},
        {"22,6", "", AllOf(FailsWith("07816000"), ExitsWith(0))},
    };
    for (const auto& [tests, lines, verdict] : cases) {
        package(lines);
        EXPECT_THAT(run(std::string("/tests ") + tests), verdict) << lines;
    }
    fpc.self_test_result = 0x57;
    EXPECT_THAT(run("/tests 6"), FailsWith("07806004", "failure: 57"));
}

TEST_F(Fpccheck, FindsABadEepromCellAndPutsItsByteBack) {
    fpc.eeprom[0x40] = 0x11;
    // With bit 7 stuck low, AA reads back as 2A. The old byte 0x11 has that bit clear, so the cell
    // can still take it back.
    fpc.eeprom_bits_stuck_low[0x40] = 0x80;
    EXPECT_THAT(run("/tests 15"),
                FailsWith("0780F015", "Byte's address: 40h\nEXPECTED VALUE: AAh\tRECEIVED VALUE: 2Ah"));
}

TEST_F(Fpccheck, LeavesSecureModeEvenWhenItCouldNotSeeItBegin) {
    fpc.faulty_command = 0x1A;
    for (const char* tests : {"/tests 8", "/tests 13"}) {
        // Six bad replies use up all the tries for command 1A. The failure must then be reported
        // as a failed read, not as a mode that was never entered.
        fpc.corrupted_replies = 6;
        EXPECT_THAT(run(tests), AllOf(ExitsWith(0xFF), Prints("Command(1A)"), Not(Prints("did not enter"))));
    }
    fpc.ignored_commands = {0x10};
    EXPECT_THAT(run("/tests 8"), FailsWith("07808012"));
    fpc.ignored_commands = {0x11};
    // The controller ignores the command here and stays in secure mode, so the fixture has to be
    // told before the run. This case comes last because the mode is still on afterwards.
    allow_change("FPC secure mode");
    EXPECT_THAT(run("/tests 8"), FailsWith("07808013"));
}

TEST_F(Fpccheck, PassesWithAnOperatorWhoDoesAsTold) {
    package("randomize = yes\nTIME_OUT = 66");
    operate_buttons();
    fpc.switch_open[2] = true;
    when_told("CLOSE ALL", [this] { fpc.switch_open = {}; });
    when_told("OPEN LEFT CHASSIS SWITCH.", [this] { fpc.switch_open[1] = true; });
    EXPECT_THAT(run("/tests 11-14,17,19,21"), AllOf(Passes(), Not(Prints("RETRY"))));
    // The left switch is still open from the run before, which is enough to fail test 20.
    EXPECT_THAT(run("/tests 20"), FailsWith("07814011", "CHASSIS INTRUSION SWITCH was open"));
}

TEST_F(Fpccheck, FindsADeadLedButtonOrSwitch) {
    package("TIME_OUT = 3");
    fpc.fail_led_dead = true;
    fpc.dead_buttons = {Fpc::power_button, Fpc::reset_button, Fpc::nmi_button};
    // Only the buttons get an operator. Nobody opens the door or the right switch, so both are
    // reported as still closed.
    operate_buttons();
    EXPECT_THAT(
        run("/tests 12-14,16,18,21"),
        AllOf(FailsWith("0780C003", "answer with 'N'"), FailsWith("0780D00D", "POWER button press"),
              FailsWith("0780E00D", "RESET button press"), FailsWith("07810010", "DOOR SWITCH was closed"),
              FailsWith("07812010", "RIGHT CHASSIS SWITCH was closed"), FailsWith("07815018")));
    fpc.ignored_commands = {0x14};
    EXPECT_THAT(run("/tests 12"), FailsWith("0780C00F", "Power Fault LED was turned ON."));
}

TEST_F(Fpccheck, GoesOnWatchingASwitchAfterAFailedReadButNeverJudgesOne) {
    package("TIME_OUT = 10");
    // Six bad replies spoil one whole read. The watch must report it, read again and find the
    // switch open, so the run still exits with 0.
    when_told("OPEN LEFT", [this] { fpc.switch_open[1] = true, fpc.corrupted_replies = 6; });
    EXPECT_THAT(run("/tests 17"), AllOf(ExitsWith(0), Prints("07811002")));
    fpc.switch_open = {};
    // No read succeeds from here on, so the state of the switch is unknown and must not be
    // reported as closed.
    when_told("OPEN LEFT", [this] { fpc.corrupted_replies = Fpc::always; });
    EXPECT_THAT(run("/tests 17"), AllOf(FailsWith("07811002"), Not(Prints("was closed"))));
}

TEST_F(Fpccheck, FindsAButtonThatSticks) {
    package("TIME_OUT = 3");
    // No action is tied to the RELEASE prompt, so the button stays down until the watch times out.
    when_told("HOLD the POWER", [this] { fpc.press(Fpc::power_button); });
    EXPECT_THAT(run("/tests 13"), FailsWith("0780D00E", "POWER button release"));
}

// However long the station lets the operator take, a Ctrl-Break ends a watch at its next poll.
TEST_F(Fpccheck, CtrlBreakEndsAWatchAtOnce) {
    package("TIME_OUT = 600");
    const std::pair<const char*, const char*> cases[] = {
        {"13", "HOLD the POWER"}, {"14", "HOLD the RESET"}, {"16", "CLOSE ALL"},
        {"17", "CLOSE ALL"},      {"18", "CLOSE ALL"},      {"21", "PUSH and RELEASE the NMI"},
    };
    for (const auto& [test, prompt] : cases) {
        sim::Time pressed_at = 0;
        pc.console.when_printed(prompt, [&] {
            pressed_at = pc.clock.now();
            pc.console.press_ctrl_break();
        });
        EXPECT_THAT(run(std::string("/tests ") + test), ExitsWith(2)) << test;
        // Five seconds is far below the 600 of TIME_OUT, so a watch that ran to its end could not
        // pass.
        EXPECT_LT(pc.clock.now() - pressed_at, 5 * sim::second) << test;  // most of it is the clean-up
    }
}

TEST_F(Fpccheck, CtrlBreakLeavesNothingChanged) {
    package("TIME_OUT = 1");
    // Each text marks a moment when the test has begun to change something or to wait, for example
    // when cell 40h is being tried with AA.
    const std::pair<const char*, const char*> cases[] = {
        {"12", "LED ON?"}, {"13", "HOLD"}, {"14", "HOLD"}, {"15", "addr 40  data AA\r"}, {"21", "PUSH"},
    };
    for (const auto& [test, text] : cases) {
        pc.console.press_ctrl_break_after(text);
        EXPECT_THAT(run(std::string("/tests ") + test), ExitsWith(2)) << test;
    }
}

}  // namespace

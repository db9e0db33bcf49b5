/*
 * Runs bpcheck against two simulated SCSI backplanes on an I2C bus driven by a PCF8584 and checks
 * its reports, its records and the commands that reach the backplanes. Most later tests need to
 * know which backplanes are present and where, which either a run of test 0 or configure_primary
 * has to supply first. Faults are set as fields or hooks of the bus controller and the backplanes.
 * The fixture answers the program's questions from the state of the simulated LEDs, so the LED
 * test needs no operator.
 */
#include "sim/devices/backplane.h"
#include "sim/devices/pcf8584.h"
#include "tests/support/dosbox.h"
#include "tests/support/fixture.h"

namespace {

using sim::I2cBytes;
using testing::ElementsAre;

class Bpcheck : public ProgramTest {
protected:
    Bpcheck() : ProgramTest("bpcheck") {
        sample_package();
        // A question that does not contain PRIMARY is taken to be about the secondary backplane;
        // the answer is y if all LEDs of the one meant are lit.
        pc.console.on_question = [this](const std::string& question) {
            return (question.find("PRIMARY") != std::string::npos ? primary : secondary).all_leds_lit() ? "y"
                                                                                                        : "n";
        };
    }

    // What self-sense would say of a board with the primary backplane only, without the time it takes.
    void configure_primary(const std::string& further_lines = "") {
        sample_package(
            "SCSI0_BACKPLANE_PRESENT = YES\nSCSI0_I2C_ADDRESS = 0x9C\nSCSI1_BACKPLANE_PRESENT = NO\n" +
            further_lines);
    }

    sim::Pcf8584& pcf = pc.get<sim::Pcf8584>();
    sim::Backplane& primary = pc.get<sim::Backplane>(0);
    sim::Backplane& secondary = pc.get<sim::Backplane>(1);
};

TEST_F(Bpcheck, PassesTwoDifferentBackplanes) {
    // The secondary is made to differ from the primary, so that a program that mixed the two up
    // would write the wrong records.
    secondary.firmware = 0x0310;
    secondary.boot_firmware = 0x8200;
    secondary.drives.flip();
    secondary.long_replies = true;
    EXPECT_THAT(
        run("/tests 0-15"),
        AllOf(Passes(), Prints("Primary Backplane Passed\nSecondary Backplane Passed\nTest 15: PASSED")));
    EXPECT_EQ(drive.record("HS_BOOT_ALLOWED_01", "display.cfg"), "8200");
    EXPECT_EQ(drive.record("SCSI0_DRIVE2_PRESENT"), "NO");
    EXPECT_EQ(drive.record("SCSI1_DRIVE2_PRESENT"), "YES");
}

TEST_F(Bpcheck, UsesTheDruboCardAndDropsTheSupplyTest) {
    pcf.absent = true;
    secondary.unplug();
    pc.add<sim::Pcf8584>(sim::Pcf8584::drubo_card_port);
    // The first three bytes of a message add up to 0 modulo 256, and so do the rest: 9C + E6 + 7E
    // is 200h, and 1 + A0 + 5F is 100h. The response keeps the same rule, with A0 + E6 + 7A and 1
    // + 4 + 3 + 2 + 7 + EF.
    EXPECT_THAT(run("/drubo /tests 0-15"),
                AllOf(Passes(), Prints("Test 9: SKIPPED"),
                      Prints("REQUEST:\n 9C E6 7E 1 0 0 0 A0 5F\nInitialized for I2C Adapter Card 8584.\n"
                             "BASE Addr 310h 311h  I2CAddr A0h  SCL 1Ch\n"),
                      Prints("RESPONSE:\n A0 E6 7A 1 4 3 2 7 EF\nDevice Type:\t0x4\n")));
    EXPECT_THAT(run("/tests 14"), FailsWith("06E0E002", "Error Code(1): Bus Timeout."));
}

TEST_F(Bpcheck, ListsOfALoneSecondaryCheckSomething) {
    primary.unplug();
    secondary.move_to(0x9A);
    sample_package("SCSI1_I2C_ADDRESS = 0x9A");
    EXPECT_THAT(run("/tests 0,5-7,13"), Passes());
    EXPECT_EQ(drive.record("NUMBER_OF_SLOTS"), std::nullopt);
    // Changed after self-sense, so that all four values differ from the recorded ones; a failure
    // does not stop the tests after it.
    secondary.device_id = secondary.revision = secondary.firmware = secondary.boot_firmware = 0x77;
    EXPECT_THAT(run("/tests 5-7,13"), AllOf(FailsWith("06E05007"), FailsWith("06E0600B"),
                                            FailsWith("06E07009"), FailsWith("06E0D00D")));
}

TEST_F(Bpcheck, SelfSenseRecordsNothingFromAFailedRead) {
    secondary.unplug();
    primary.ignored_commands = {0xE622, 0xE623};
    // The list is set anew at each command, so E601 gets a short reply in firmware mode and a
    // whole one outside it.
    primary.on_command = [&](uint16_t) {
        primary.short_replies = {uint16_t(primary.firmware_mode ? 0xE601 : 0xE625)};
    };
    EXPECT_THAT(run("/tests 0"), Passes());
    EXPECT_EQ(drive.record("SCSI0_ID_05"), "0x5");
    for (const char* key :
         {"NUMBER_OF_SLOTS", "SUPPLY_00_PRESENT", "SCSI0_DRIVE0_PRESENT", "HS_BOOT_ALLOWED_00"})
        EXPECT_EQ(drive.record(key), std::nullopt) << key;

    primary.unplug();
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    EXPECT_EQ(drive.record("SCSI0_BACKPLANE_PRESENT"), "NO");
}

TEST_F(Bpcheck, NamesWhatChangedSinceSelfSense) {
    // Self-sense has to record the healthy state first, since the tests below compare against it.
    run("/tests 0");
    secondary.self_test_result = 0x57;
    secondary.scsi_ids[5] = 9;
    primary.supplies[1] = sim::DriveCage::supply_absent;
    primary.supply_bays = 2;
    secondary.drives[4] = false;
    secondary.dead_leds = 0x10;
    primary.flash[0x7FFF] ^= 0x40;
    EXPECT_THAT(
        run("/tests 3,8-12,15"),
        AllOf(FailsWith("06E03004", "*** ERROR BPCHECK 4.01\nThe self test result indicates failure: 57"),
              FailsWith("06E0800E", "slot 05 at address 9Eh.\nExpected ID: 05  Actual ID: 09"),
              FailsWith("06E0900F", "01\nExpected Status: PRESENT  Actual Status: Supply not present"),
              FailsWith("06E0A010", "Expected Number: 03  Actual Number: 02"),
              FailsWith("06E0B012", "SCSI_1 Configuration Error for Slot 04.\nExpected Status: PRESENT,"),
              FailsWith("06E0C003", "SECONDARY"), FailsWith("06E0F013", "at address 9Ch")));
}

TEST_F(Bpcheck, NamesEachFaultOfTheBus) {
    configure_primary();
    const auto spoil = [&](std::function<void(I2cBytes&)> change) {
        // The closure keeps its own copy of change, because the parameter is gone by the time a
        // case runs.
        return [=, this] { pcf.spoil_received = change; };
    };
    // Faults stay set from case to case, apart from the spoilers, which replace each other, so
    // each later fault has to show before those already there. Moving 2 from frame[1] to frame[2]
    // leaves the header sum at 0, so the checksum passes and the network function is what fails;
    // moving 1 the other way reaches the length check in the same manner.
    const std::tuple<std::function<void()>, const char*, const char*> cases[] = {
        {spoil([](I2cBytes& frame) { frame[0] = 0xA4; }), "Receive", "(5): Addr Slave bit not set."},
        {spoil([](I2cBytes& frame) { frame.resize(60); }), "Receive", "(7): Unknown."},
        {spoil([](I2cBytes& frame) { ++frame[2]; }), "Parse", "(1): Bad Communication Header Checksum."},
        {spoil([](I2cBytes& frame) { frame[1] -= 2, frame[2] += 2; }), "Parse", "(2): Bad network function."},
        {spoil([](I2cBytes& frame) { ++frame.back(); }), "Parse", "(4): Bad message body checksum."},
        {spoil([](I2cBytes& frame) { ++frame[1], --frame[2]; }), "Parse",
         "(5): Bad message length, too short."},
        {[&] { primary.ignored_commands = {0xE6AC}; }, "Receive", "(1): Bus Timeout."},
        {[&] { pcf.bus_errors = 12; }, "Send", "(3): Invalid START/STOP."},
        {[&] { pcf.lost_arbitrations = 12; }, "Send", "(4): Lost Arbitration."},
        {[&] { primary.unplug(); }, "Send", "(2): NACK."},
        {[&] { pcf.bus_stuck = true; }, "Send", "(1): Bus Timeout."},
    };
    for (const auto& [break_it, stage, code] : cases) {
        break_it();
        EXPECT_THAT(run("/tests 3"),
                    FailsWith("06E03002",
                              sim::format("to %s message on the I2C bus.\nCommand(E6AC) sent to device at "
                                          "I2C address 9C.\nError Code%s",
                                          stage, code)));
    }
}

TEST_F(Bpcheck, RidesOutElevenLostArbitrations) {
    configure_primary();
    // One fewer than the twelve that make the send fail in the test above.
    pcf.lost_arbitrations = 11;
    EXPECT_THAT(run("/tests 3"), Passes());
}

TEST_F(Bpcheck, WantsItsConfigurationAndExitsWithTheLastResult) {
    EXPECT_THAT(run("/tests 1,14"), AllOf(FailsWith("06E01001", "'SCSI0_BACKPLANE_PRESENT'"), ExitsWith(0)));
    package("SCSI0_BACKPLANE_PRESENT = yes\nSCSI1_BACKPLANE_PRESENT = YES");
    EXPECT_THAT(run("/tests 1,16"),
                AllOf(FailsWith("06E01001", "'SCSI1_I2C_ADDRESS'"), FailsWith("06E10000")));
}

TEST_F(Bpcheck, WantsBothQuestionsBeforeItAsksOne) {
    package(
        "SCSI0_BACKPLANE_PRESENT = YES\nSCSI0_I2C_ADDRESS = 0x9C\nSCSI0_FAULT_QUESTION = PRIMARY\n"
        "SCSI1_BACKPLANE_PRESENT = YES\nSCSI1_I2C_ADDRESS = 0x9E");
    EXPECT_THAT(run("/tests 12,13,15"),
                AllOf(FailsWith("06E0C001", "'SCSI1_FAULT_QUESTION'"), Prints("Test 13: PASSED"),
                      FailsWith("06E0F001", "'CHECKSUM_START_ADDRESS'"), Not(Prints("Backplane Passed"))));
    // The missing second question stops test 12 before it sends a command, even to the backplane
    // whose question is there.
    EXPECT_THAT(primary.commands, ElementsAre());
}

TEST_F(Bpcheck, SendsEachKindOfReset) {
    configure_primary();
    EXPECT_THAT(run("/tests 1,2,4"), Passes());
    EXPECT_THAT(primary.commands, ElementsAre(0xE6AA, 0xE6AB, 0xE6AD, 0xE6AA));
}

TEST_F(Bpcheck, AsksSixTimesForABootRevisionThatIsNotListed) {
    configure_primary("hs_boot_allowed_00 = 0x8000");
    EXPECT_THAT(run("/tests 13"), FailsWith("06E0D00D", "Actual Rev: 8103h."));
    EXPECT_EQ(std::ranges::count(primary.commands, 0xE800), 6);
    // One reset for each of the six requests and one at the end. When the first answer is on the
    // forbidden list, as below, a single request leaves two resets.
    EXPECT_EQ(primary.cold_resets, 7);
    primary.cold_resets = 0;
    configure_primary("hs_boot_not_allowed_00 = 1\nhs_boot_not_allowed_01 = 0x8103");
    EXPECT_THAT(run("/tests 13"), FailsWith("06E0D00C", "HS_BOOT_NOT_ALLOWED_1: 8103h"));
    EXPECT_EQ(primary.cold_resets, 2);
}

TEST_F(Bpcheck, LeavesFirmwareModeAfterAFailureInIt) {
    configure_primary("hs_boot_allowed_00 = 0x8103");
    primary.ignored_commands = {0xE601, 0xE803};
    EXPECT_THAT(run("/tests 13,15"), AllOf(FailsWith("06E0D002"), FailsWith("06E0F002", "Command(E803)")));
    // A command without an answer is tried three times. E804 and the reset E6AA still follow the
    // failure, so test 15 starts from a backplane that is out of firmware mode.
    EXPECT_THAT(primary.commands, ElementsAre(0xE6AA, 0xE800, 0xE601, 0xE601, 0xE601, 0xE804, 0xE6AA,  //
                                              0xE6AA, 0xE800, 0xE803, 0xE803, 0xE803, 0xE804, 0xE6AA));
}

TEST_F(Bpcheck, ManufacturingModeFailsWhenItsResetDoes) {
    configure_primary();
    allow_change("backplane 9Ch manufacturing mode");
    // The first command takes the backplane off the bus, so the reset that should end the mode
    // gets no answer and is the command named in the error.
    primary.on_command = [&](uint16_t) { primary.unplug(); };
    EXPECT_THAT(run("/tests 4"), FailsWith("06E04002", "Command(E6AA)"));
}

TEST_F(Bpcheck, CtrlBreakLeavesNoModeAndNoLedOn) {
    configure_primary();
    for (const char* test : {"4", "12", "15"}) {
        // The flag lives in the stored hook, so the key is pressed once in each run, and the
        // commands that clean up afterwards do not press it again.
        primary.on_command = [&, pressed = false](uint16_t) mutable {
            // The command under way takes effect just after this.
            pc.clock.after(0, [&] {
                if (pressed || !(primary.manufacturing_mode || primary.firmware_mode || primary.fault_leds))
                    return;
                pressed = true;
                pc.console.press_ctrl_break();
            });
        };
        EXPECT_THAT(run(std::string("/v /tests ") + test), ExitsWith(2)) << test;
    }
}

TEST_F(Bpcheck, KeepsTheTimeOfDayWhileTheTimerRunsFast) {
    configure_primary();
    // A divisor of 1193 makes the 1193182 Hz timer interrupt about 1000 times a second. If each
    // interrupt counted as a BIOS tick, which is some 54 ms, the time of day would run over fifty
    // times too fast.
    primary.on_command = [&](uint16_t) { EXPECT_EQ(pc.pit.divisor(0), 1193u); };
    const uint32_t ticks = pc.memory.read32(sim::SystemBios::tick_count);
    run("/tests 9");
    EXPECT_NEAR(pc.memory.read32(sim::SystemBios::tick_count) - ticks,
                pc.clock.now() / (54 * sim::millisecond), 1);
    EXPECT_EQ(pc.pit.divisor(0), 0xFFFFu);
}

TEST_F(Bpcheck, RemovesTheTimerHookWhenTheLibraryCannotBeLoaded) {
    // The file begins with the MZ signature but goes on with package text, so it is found but is
    // no program that can be loaded.
    drive.write("kolmu.exe", drive.read("bpcheck.pkg").insert(0, "MZ"));
    for (const char* program : {"bpcheck", "hsccheck"})
        EXPECT_THAT(run_program(program, ""), AllOf(ExitsWith(0xFF), Prints("Error")));
}

TEST_F(Bpcheck, TimesOutUnderAnotherDosWithoutTheHardware) {
    // Both runs share one DOSBox session and the second output is checked, so the first has to
    // leave the machine fit for another run.
    ASSERT_TRUE(
        run_in_dosbox(drive, {"bpcheck"}, {"bpcheck /tests 14 >first.txt", "bpcheck /tests 14 >second.txt"}));
    EXPECT_THAT(drive.read("second.txt"), HasSubstr("Error Code(1): Bus Timeout."));
}

}  // namespace

/*
 * Drives the hsccheck program against a simulated hot-swap controller that can be reached by two
 * roads, through the BMC or through an added PCF8584 card. Tests set device state or faults, run
 * the program with or without /drubo, and check the failure codes, the text and the records. Many
 * of them run test 0 first, because it records the state that later tests compare with. Counters
 * in the card and request hooks in the controller show which road was taken and whether anything
 * was sent at all.
 */
#include "sim/devices/bmc.h"
#include "sim/devices/hot_swap_controller.h"
#include "sim/devices/pcf8584.h"
#include "tests/support/fixture.h"

namespace {

using Hsc = sim::HotSwapController;

class Hsccheck : public ProgramTest {
protected:
    Hsccheck() : ProgramTest("hsccheck") {
        sample_package();
        pc.console.on_question = [this](const std::string&) { return hsc.all_leds_lit() ? "y" : "n"; };
    }

    // Tests that move sensor thresholds could raise real events, and the BMC must not have acted
    // on one by the end of any test here.
    ~Hsccheck() override { EXPECT_EQ(bmc.events_acted_on, 0); }

    Hsc& hsc = pc.get<Hsc>();
    sim::Bmc& bmc = pc.get<sim::Bmc>();
    sim::Pcf8584& card = pc.add<sim::Pcf8584>(sim::Pcf8584::drubo_card_port);
};

TEST_F(Hsccheck, PassesAGoodBackplaneThroughTheBmc) {
    EXPECT_THAT(run("/random /tests 0-17"),
                AllOf(Passes(), Prints("SCSI Hotswap Backplane Controller at I2C addr 0xC0 detected.\n"),
                      Prints("Testing pulse sensor number 2 ... Passed\n")));
    // The card is fitted but must stay untouched as long as the BMC answers.
    EXPECT_EQ(card.starts, 0);
    EXPECT_EQ(drive.record("SCSI_ID_05", "display.cfg"), "0x04");
    EXPECT_EQ(drive.record("SCSI_DRIVE3_PRESENT"), "NO");
    EXPECT_EQ(drive.record("SCSI_UPPER_TEMP_THRESHOLD"), "0x32");
}

TEST_F(Hsccheck, FallsBackOnTheDruboCardAndRemembersIt) {
    bmc.absent = true;
    EXPECT_THAT(run("/tests 0"), Passes());
    EXPECT_EQ(drive.record("I2C_ADAPTER"), "DRUBO");
    // From here on a read of these ports ends in an error, so the second run can pass only by
    // using the recorded adapter without looking for the BMC again. The ports have to be replaced
    // after the first run, which still does the looking.
    pc.ports.map(
        0xCA9, 3, [](uint16_t) -> uint8_t { throw sim::RunError("the SMIC was read"); }, nullptr);
    // On this road the frame shows the address too, and both checksums can be followed: C0 + 18 +
    // 28 = 100, and A0 + 06 + 04 + 56 = 100.
    EXPECT_THAT(run("/v /tests 3-17"),
                AllOf(Passes(), Prints("Message Sent:  C0 18 28 A0 06 04 56\n"),
                      Prints("Wait for Response 120\n"), Prints("Wait for Response 500\n")));
}

TEST_F(Hsccheck, SelfSenseFailsOnlyWithoutADeviceId) {
    // Self-sense still passes with these commands unanswered and leaves out what it could not
    // learn, so the firmware test is skipped and the slot count is 0.
    hsc.ignored_commands = {0x00, 0x22, 0x24, 0x27};
    EXPECT_THAT(run("/drubo /tests 0,14"), AllOf(Passes(), Prints("Test 14: SKIPPED")));
    EXPECT_EQ(drive.record("SCSI_DRIVE1_PRESENT"), std::nullopt);
    EXPECT_EQ(drive.record("NUMBER_OF_SLOTS", "display.cfg"), "0");
    EXPECT_EQ(drive.record("SCSI_LOWER_PULSE_THRESHOLD"), "0x71");

    bmc.absent = true;
    hsc.unplug();
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    EXPECT_EQ(drive.record("I2C_ADAPTER"), std::nullopt);
}

TEST_F(Hsccheck, NamesWhatChangedSinceSelfSense) {
    run("/tests 0");
    // One value serves for four different mismatches, each of which must be reported by its own
    // test with its own code.
    hsc.self_test_result = hsc.device_id = hsc.revision = hsc.firmware = 0x57;
    hsc.scsi_ids[0] = 6;
    hsc.supplies[0] = Hsc::supply_fault;
    // The index counts from zero, so this drive is reported as slot 03.
    hsc.drives[2] = true;
    hsc.slot_count = 4;
    hsc.dead_leds = 0x01;
    hsc.flash[0x200] ^= 0x01;
    // One below the lower threshold of 70h, as the reading of 33h further down is one above the
    // upper threshold of 32h.
    hsc.sensors[Hsc::second_fan].reading = 0x6F;
    EXPECT_THAT(run("/tests 3,5-12,14,15"),
                AllOf(FailsWith("07D03004"), FailsWith("07D05007"), FailsWith("07D0600B"),
                      FailsWith("07D07009"), FailsWith("07D0800E", "slot 01 at address C0h"),
                      FailsWith("07D0900F", "Supply Fault, Commanded ON"), FailsWith("07D0A011"),
                      FailsWith("07D0B012", "SCSI__ Configuration Error for Slot 03."), FailsWith("07D0C003"),
                      FailsWith("07D0E013"),
                      FailsWith("07D0F01C",
                                "FAN PULSE Sensor Error.\nSensor Number: 09h,  Sensor Reading: 6Fh, "
                                "Lower Threshold Value: 70h")));

    sample_package("SCSI_PULSE_SENSOR_MASK = 1");
    hsc.sensors[Hsc::temperature].reading = 0x33;
    hsc.lying_slot_sensor = 2;
    EXPECT_THAT(run("/tests 11,15"),
                AllOf(FailsWith("07D0B01C", "Drive Present Sensor Error.\nSensor Number: 04h"),
                      FailsWith("07D0F01C", "33h, Upper Threshold Value: 32h")));
}

TEST_F(Hsccheck, AsksNothingWithoutExactlyOneListAndNamesMissingParameters) {
    package("hs_id_allowed_00 = 2\nhs_id_not_allowed_00 = 3");
    // Any request fails the test. With both ID lists given, test 5 must stop at the package, and
    // with no list at all test 6 must pass without asking the controller.
    hsc.on_request = [](const Hsc::Request&) { ADD_FAILURE(); };
    EXPECT_THAT(run("/tests 5,6,12,15,16,18"),
                AllOf(FailsWith("07D05005", "hs_id_allowed_%02d & hs_id_not_allowed_%02d"),
                      Prints("Test 6: PASSED"), FailsWith("07D0C001"), Prints("Test 15: PASSED"),
                      FailsWith("07D10001", "'scsi_pulse_sensor_00'"), FailsWith("07D12000")));
}

TEST_F(Hsccheck, TriesThreeTimesOnEitherRoad) {
    const std::pair<int*, const char*> faults[] = {
        {&hsc.lost_replies, "Receive"},
        {&hsc.corrupted_replies, "Parse"},
        {&hsc.empty_replies, "Parse"},
        {&hsc.misnumbered_replies, "Parse"},
    };
    for (const char* arguments : {"/tests 3", "/drubo /tests 3"}) {
        // Two faults must pass and the third must fail, on both roads. Unlike the front panel
        // program, this one reports a wrong sequence number as a Parse error.
        for (const auto& [count, stage] : faults) {
            *count = 2;
            EXPECT_THAT(run(arguments), Passes());
            *count = 3;
            EXPECT_THAT(run(arguments), FailsWith("07D03002", stage));
        }
    }
}

TEST_F(Hsccheck, RefusesAReplyThatEndsAtItsCommand) {
    // The command is the sixth byte of a frame on the card, so this cut removes the data and the
    // checksum behind it.
    card.spoil_received = [](sim::I2cBytes& frame) { frame.resize(6); };
    EXPECT_THAT(run("/drubo /v /tests 3"), FailsWith("07D03002", "ERROR CODE: 5\n"));
}

TEST_F(Hsccheck, ACommandWithoutAReplyFailsWhenItCannotBeSent) {
    // No reply is expected to this command, so a refused frame is the only sign that it was not
    // delivered.
    bmc.refused_frames = 18;
    EXPECT_THAT(run("/tests 1"), FailsWith("07D01002", "Send message on the I2C bus.\nCommand(2)"));
    package("I2C_ADDR = 0x1C2");
    // Only the low byte of the configured 0x1C2 is used as the address.
    EXPECT_THAT(run("/drubo /tests 2"),
                FailsWith("07D02002", "Command(3) sent to device at I2C address C2."));
    EXPECT_EQ(card.starts, 12);
}

TEST_F(Hsccheck, FindsABadEepromCellAndPutsItsByteBack) {
    // The range crosses 0x100, so the cells need addresses of more than one byte, and the bad cell
    // is the last one, which must be tested too. With bit 1 stuck low, AA reads back as A8.
    sample_package("EEPROM_START = 0xFF\nEEPROM_END = 0x101");
    hsc.eeprom_bits_stuck_low[0x101] = 0x02;
    EXPECT_THAT(run("/tests 13"),
                FailsWith("07D0D014", "Byte's address: 101h\nEXPECTED VALUE: AAh\tRECEIVED VALUE: A8h"));
}

TEST_F(Hsccheck, ResetsAControllerThatStaysInFirmwareMode) {
    run("/tests 0");
    hsc.clings_to_firmware_mode = true;
    EXPECT_THAT(run("/tests 14"), FailsWith("07D0E01D", "Exiting Firmware Transfer Mode...\n"));
}

TEST_F(Hsccheck, RestoresTheSensorAfterEachKindOfEventFailure) {
    hsc.sensors[Hsc::second_fan].comparator_dead = hsc.sensors[Hsc::temperature].comparator_dead = true;
    EXPECT_THAT(run("/tests 16,17"),
                AllOf(FailsWith("07D10019", "#: 09h,  Flags: 00h"), FailsWith("07D11017")));
    // Each pass replaces the set of ignored commands, so one step of the event test fails at a
    // time. The threshold must be restored in both cases.
    for (const auto& [command, code] : {std::pair{0x28, "07D10015"}, {0x26, "07D10016"}}) {
        hsc.ignored_commands = {uint8_t(command)};
        EXPECT_THAT(run("/tests 16"), FailsWith(code, "Restoring Sensor Threshold...\n"));
    }
}

TEST_F(Hsccheck, CtrlBreakUndoesWhatTheTestHadChanged) {
    const std::tuple<std::string, uint8_t, const char*> cases[] = {
        {"4", 0x05, "Exiting Manufacturing Mode"},  {"12", 0x21, "Restoring Fault LEDs"},
        {"13", 0x32, "Restoring EEPROM Value"},     {"14", 0x00, "Exiting Firmware Transfer Mode"},
        {"17", 0x26, "Restoring Sensor Threshold"},
    };
    for (const char* road : {"/vv /v /tests ", "/drubo /v /tests "}) {
        for (const auto& [test, command, line] : cases) {
            // The flag lets the first matching request press Ctrl-Break and no later one, since
            // the clean-up may send the same command again. It lives inside the handler and starts
            // afresh with each case.
            hsc.on_request = [this, command = command, pressed = false](const Hsc::Request& request) mutable {
                if (request.command == command && !std::exchange(pressed, true))
                    pc.console.press_ctrl_break();
            };
            // The clean-up has to announce its step and finish without an error on either road.
            EXPECT_THAT(run(road + test), AllOf(ExitsWith(2), Prints(line), Not(Prints("ERROR"))))
                << road << test;
        }
    }
}

}  // namespace

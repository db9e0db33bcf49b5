/*
 * Drives the pbccheck program against a simulated processor board controller and its BMC. Most
 * tests run test 0 first to record a good board, then change readings, spoil replies or stop the
 * program in the middle, and check the codes and records that follow. Two helpers place the
 * trouble: at_command acts at a chosen occurrence of a command, and spoil_replies ruins the
 * replies to one command for good. Since at_command occupies the controller's only request hook, a
 * new call replaces the one before.
 */
#include "build_settings.h"
#include "sim/bios/board_name_service.h"
#include "sim/devices/pbc.h"
#include "tests/support/fixture.h"

namespace {

using sim::Pbc;

class Pbccheck : public ProgramTest {
protected:
    Pbccheck() : ProgramTest("pbccheck") { pc.clock.port_time = 20 * sim::microsecond; }

    // Runs `action` when the controller gets that command for the `count`th time from now.
    void at_command(uint8_t command, int count, std::function<void()> action) {
        // The counter is the handler's own copy and goes down only on a matching command. With a
        // count of 5 the action runs at the fifth match and never again, as the counter then drops
        // below zero; the count must be at least 1.
        pbc.on_request = [=](const Pbc::Request& request) mutable {
            if (request.command == command && --count == 0) action();
        };
    }

    void spoil_replies(uint8_t command) {
        pbc.faulty_command = command;
        pbc.corrupted_replies = Pbc::always;
    }

    sim::Bmc& bmc = pc.get<sim::Bmc>();
    Pbc& pbc = pc.get<Pbc>();
};

TEST_F(Pbccheck, PassesAGoodBoardWithoutAlarmingTheBmc) {
    sample_package();
    EXPECT_THAT(run(), AllOf(Passes(), Prints("Test 14: PASSED")));
    EXPECT_EQ(bmc.events_acted_on, 0);
}

TEST_F(Pbccheck, RecordsIdentityDimmsAndLimits) {
    // The limits fit 30 percent either way, cut to whole numbers: 7 x 0.7 = 4.9 gives 04, and 33 x
    // 1.3 = 42.9 gives 42, or 2Ah.
    pbc.readings[1] = 7;
    pbc.readings[2] = 33;
    pbc.readings[3] = 20;
    run("/tests 0");
    const std::pair<const char*, const char*> records[] = {
        {"pbc_id_allowed", "06"},
        {"pbc_firmware_allowed_00", "0114"},
        {"pbc_dimm_03_present", "YES"},
        {"pbc_dimm_04_present", "NO"},
        {"pbc_lower_analog_threshold", "04"},
        {"pbc_upper_analog_threshold", "2A"},
        {"pbc_lower_temp_threshold", "1C"},
        {"pbc_upper_temp_threshold", "40"},  // from 50; in double precision it would come to 65
    };
    for (const auto& [key, value] : records) EXPECT_EQ(drive.record(key, "display.cfg"), value) << key;
}

TEST_F(Pbccheck, RecordsNothingFromAFailedRead) {
    spoil_replies(0x2D);
    run("/tests 0");
    // The DIMM addresses do not depend on the spoiled command, so they are still recorded, while
    // presence and thresholds must be left out altogether.
    EXPECT_TRUE(drive.record("pbc_dimm_07_address"));
    EXPECT_THAT(drive.read("selfsens.cfg"), AllOf(Not(HasSubstr("present")), Not(HasSubstr("threshold"))));
}

TEST_F(Pbccheck, DropsTheSensorTestsOnAnUnknownBoard) {
    auto& bios = pc.get<sim::BoardNameService>();
    const auto skips = AllOf(Passes(), Prints("Test 8: SKIPPED\nTest 9: SKIPPED\nTest 10: SKIPPED\n"));
    // A failing BIOS call and an unknown board name must have the same effect: the sensor tests
    // are skipped, but the run passes.
    bios.fails = true;
    EXPECT_THAT(run("/tests 0,8-10"), skips);
    bios.fails = false;
    bios.name = "SRV-QR8";
    EXPECT_THAT(run("/tests 0,8-10"), skips);
}

TEST_F(Pbccheck, SaysWhichControllerIsMissing) {
    pbc.silent = true;
    // With the BMC present, only the board's own controller may be reported missing. Without the
    // BMC, further down, both codes are due and the record is written under a different key.
    EXPECT_THAT(run("/tests 0,4"), AllOf(FailsWith("07B04013", "4.04 \n"), Not(Prints("07B04005"))));
    EXPECT_EQ(drive.record("(I2C) Processor Board Controller:", "display.cfg"), "Not Found");
    bmc.absent = true;
    EXPECT_THAT(run("/tests 0,4,15"),
                AllOf(FailsWith("07B04005"), FailsWith("07B04013"), FailsWith("07B0F000")));
    EXPECT_EQ(drive.record("Processor Board Controller:", "display.cfg"), " Not Found");
}

TEST_F(Pbccheck, RidesOutLostAndStaleReplies) {
    // Self-sense runs before the faults are set, so all of them fall on test 11.
    run("/tests 0");
    pbc.faulty_command = 0x24;
    pbc.lost_replies = 4;
    pbc.corrupted_replies = 3;
    pbc.stale_first = 2;
    EXPECT_THAT(run("/tests 11"), Passes());
}

TEST_F(Pbccheck, NamesWhatChangedSinceSelfSense) {
    run("/tests 0");
    // Socket numbers start at sensor 0Eh, so sensor 14h is socket 07h. A reading equal to the
    // threshold of 84h already fails, and 85h passes.
    const std::tuple<uint8_t, uint8_t, const char*, testing::Matcher<RunResult>> cases[] = {
        {0x0E, 0, "8", FailsWith("07B08012", "not detected in socket #: 01h")},
        {0x14, 1, "8", FailsWith("07B08011", "DIMM detected in socket #: 07h")},
        {0x0B, 2, "9", FailsWith("07B09018", "Mumber 0Bh,  Sensor Reading: 02h")},
        {0x02, 0x84, "10", FailsWith("07B0A015", "02h,  Sensor Reading: 84h, Threshold Value: 84h")},
        {0x02, 0x85, "10", Passes()},
        {0x05, 70, "10", FailsWith("07B0A015", "05h,  Sensor Reading: 46h")},
    };
    // The row is taken by value so that the swap can park the good reading in it. The line after
    // the run puts that reading back, and the next row starts from a good board.
    for (auto [sensor, reading, test, verdict] : cases) {
        std::swap(pbc.readings[sensor], reading);
        EXPECT_THAT(run(std::string("/tests ") + test), verdict);
        pbc.readings[sensor] = reading;
    }
    pbc.readings[0x0B] = 1;
    package("PBC_DIGITAL_SENSOR_MASK = 1");
    EXPECT_THAT(run("/tests 9"), Passes());
    pbc.revision = 3;
    pbc.firmware = 0x0214;
    EXPECT_THAT(run("/tests 2,3"), AllOf(FailsWith("07B0200A"), FailsWith("07B0300C", "Actual Rev: 214h.")));
}

TEST_F(Pbccheck, NeverTakesAFailedReadForASensorValue) {
    pc.time_limit = 2000 * sim::second;
    run("/tests 0");
    // All three tests must end in 002, a failed read, and not in one of the codes for a bad sensor
    // value.
    spoil_replies(0x2D);
    EXPECT_THAT(run("/tests 8-10"),
                AllOf(FailsWith("07B08002", "Parse"), FailsWith("07B09002"), FailsWith("07B0A002")));
}

TEST_F(Pbccheck, FindsBytesThatDoNotHoldAndPutsThemBack) {
    pbc.eeprom[0x3F] = 0x10;
    // With bit 0 stuck low, 55 reads back as 54. The old byte 0x10 has that bit clear, so it can
    // still be put back.
    pbc.eeprom_bits_stuck_low[0x3F] = 0x01;
    pbc.cpu_status_stuck_low = 0x01;
    pbc.ignored_commands = {0x28};
    EXPECT_THAT(run("/tests 7,11,12"),
                AllOf(FailsWith("07B0700D", "PBC EEPROM Error at address 3Fh.\nExpected: 55h,  Actual: 54h"),
                      FailsWith("07B0B00E", "Expected: FFh,  Actual: FEh"), FailsWith("07B0C010")));
}

TEST_F(Pbccheck, LeavesACellAloneThatItCouldNotRead) {
    // The fifth read with this command fails for good. Cell 40h must then not be written, because
    // its old byte is unknown and could not be restored.
    at_command(0x1C, 5, [this] { spoil_replies(0x1C); });
    EXPECT_THAT(run("/tests 7"),
                AllOf(FailsWith("07B07002", "Command(1C)"), Not(Prints("addr 40  data 55"))));
}

TEST_F(Pbccheck, PutsThresholdsBackWhenTheEventTestFails) {
    run("/tests 0");
    pbc.dead_comparators = {Pbc::lower_fatal};
    EXPECT_THAT(run("/tests 13"), FailsWith("07B0D014", "Sensor Number: 01h,  Threshold Type: 02h"));
    // This failure names address 20, the BMC, because the event byte is read there and not from
    // the board's controller.
    bmc.event_byte_stuck = true;
    EXPECT_THAT(run("/tests 13"), FailsWith("07B0D002", "Command(1C) sent to device at I2C address 20."));
    bmc.event_byte_stuck = false;
    // The comparator is still dead and the second command 29 now gets bad replies as well, so both
    // failures must be reported.
    at_command(0x29, 2, [this] { spoil_replies(0x29); });
    EXPECT_THAT(run("/tests 13"), AllOf(FailsWith("07B0D002", "Command(29)"), FailsWith("07B0D014")));
}

TEST_F(Pbccheck, CtrlBreakLeavesNothingChanged) {
    run("/tests 0");
    // The count picks the moment of the break: the same command is interrupted at its first use
    // and again later on, when more has been changed that must be undone.
    const std::tuple<const char*, uint8_t, int> cases[] = {
        {"6 /vv", 0x05, 1}, {"7", 0x1B, 1},  {"7", 0x1B, 5},  {"11", 0x25, 1},
        {"12", 0x28, 1},    {"13", 0x26, 1}, {"13", 0x26, 3},
    };
    for (const auto& [test, command, count] : cases) {
        at_command(command, count, [this] { pc.console.press_ctrl_break(); });
        EXPECT_THAT(run(std::string("/tests ") + test), ExitsWith(2)) << test;
    }
}

TEST_F(Pbccheck, RecordsNothingOnTheBoardWithAnIoProcessor) {
    // Finding this PCI function must be enough to fail self-sense before anything about the
    // controller is recorded.
    pc.add<sim::PciFunction>(sim::PciAddress{0, 9, 1}, settings::chipset_vendor_id, settings::x470_device_id);
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    EXPECT_FALSE(drive.record("pbc_id_allowed_00"));
}

}  // namespace

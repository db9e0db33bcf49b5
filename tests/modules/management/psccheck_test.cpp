/*
 * Runs the controller's test program against a simulated Power Share Controller. The fixture first
 * lets test 0 write its records, and each test then disturbs the model and expects a given error
 * code or a pass. Changes to the model last until the test ends, so later runs in a body also see
 * the earlier ones.
 */
#include "sim/devices/psc.h"
#include "tests/support/fixture.h"

namespace {

using sim::Psc;

class Psccheck : public ProgramTest {
protected:
    // The members are initialised before this body runs, so psc already exists when test 0 talks
    // to the controller.
    Psccheck() : ProgramTest("psccheck") {
        pc.clock.port_time = 50 * sim::microsecond;
        run("/tests 0");
    }

    Psc& psc = pc.get<Psc>();
};

// Records hold bare hex digits. The reading 25 gives the limits 11 and 20, which are 17 and 32 in
// decimal.
TEST_F(Psccheck, PassesAGoodControllerAgainstItsRecords) {
    sample_package();
    EXPECT_THAT(run(), AllOf(Passes(), Prints("\nid = 10\tver = 2\n"), Prints("Test 12: PASSED")));
    // Sensors 02 and 04 read 25 and 3.
    const std::pair<const char*, const char*> records[] = {
        {"psc_lower_analog_02_threshold", "11"}, {"psc_upper_analog_02_threshold", "20"},
        {"psc_lower_analog_04_threshold", "00"}, {"psc_upper_analog_04_threshold", "29"},
        {"psc_supply_02_present", "NO"},         {"psc_checksum_allowed_00", "4C9E"},
    };
    for (const auto& [key, value] : records) EXPECT_EQ(drive.record(key, "display.cfg"), value) << key;
}

TEST_F(Psccheck, ResetsAConfusedControllerAndGivesUpOnADeadOne) {
    psc.silent_until_cold_reset = true;
    EXPECT_THAT(run("/tests 7"), Passes());
    psc.silent = true;
    EXPECT_THAT(run("/tests 7"), FailsWith("07C07010", "PSCCHECK\nPower Share Controller not detected."));
}

TEST_F(Psccheck, JudgesTheSuppliesOnItsLastTry) {
    psc.supplies[1] = Psc::failed;
    EXPECT_THAT(run("/tests 10"), FailsWith("07C0A014", "Power Supply Number: 01"));
    psc.supplies[1] = Psc::empty;
    EXPECT_THAT(run("/tests 10"),
                FailsWith("07C0A013", "Expected Status: PRESENT  Actual Status: NOT PRESENT"));
    // The supply is still empty when the run starts and turns good when command 0x02 arrives, so a
    // pass needs another look after that request.
    psc.on_request = [this](const Psc::Request& request) {
        if (request.command == 0x02) psc.supplies[1] = Psc::good;
    };
    EXPECT_THAT(run("/tests 10"), Passes());
}

TEST_F(Psccheck, AcceptsVoltagesUpToTheirLimits) {
    // Both limits count as good: with 11h and 20h, readings 17 and 32 pass while 16 and 33 fail.
    const std::pair<uint8_t, testing::Matcher<RunResult>> cases[] = {
        {16, FailsWith("07C0B011", "03h,  Sensor Reading: 10h, Lower Threshold Value: 11h")},
        {17, Passes()},
        {32, Passes()},
        {33, FailsWith("07C0B018", "Upper Threshold Value: 20h")},
    };
    for (const auto& [reading, verdict] : cases) {
        psc.sensors[3].reading = reading;
        EXPECT_THAT(run("/tests 11"), verdict);
    }
    package("PSC_ANALOG_SENSOR_MASK = 0x1B");
    // Sensor 03 still reads 33 here. Mask 0x1B is 11011 in binary, and the clear bit 2 takes that
    // sensor out of the test.
    EXPECT_THAT(run("/tests 11"), Passes());
    package("PSC_ANALOG_SENSOR_MASK = 0\nPSC_ANALOG_SENSOR_05 = 12");
    EXPECT_THAT(run("/tests 11"), FailsWith("07C0B001", "'PSC_LOWER_ANALOG_05_THRESHOLD'"));
}

TEST_F(Psccheck, NamesEachOtherFault) {
    psc.self_test_result = 0x57;
    psc.eeprom[0x40] = 0;
    psc.eeprom_bits_stuck_low[0x40] = 0x02;
    // Flipping this bit turns the allowed 4C9E into the 4D9E of the expected message.
    psc.rom_checksum ^= 0x0100;
    psc.event_bits_stuck_high = 0x80;
    EXPECT_THAT(
        run("/tests 7-9,12"),
        AllOf(FailsWith("07C07004", "failure: 57"), FailsWith("07C0800D", "PSC EEPROM Error at address 40h"),
              FailsWith("07C09017", "4d9eh."), FailsWith("07C0C015", "Expected: 00h,  Actual: 80h")));
}

TEST_F(Psccheck, NeverTakesAFailedReadForData) {
    const std::tuple<uint8_t, const char*, const char*> cases[] = {
        {0x04, "7", "07C07002"}, {0x1A, "10", "07C0A002"}, {0x2D, "11", "07C0B002"}};
    for (const auto& [command, test, code] : cases) {
        psc.faulty_command = command;
        // One message that fails in all its attempts must be survived; when the empty replies
        // never end, the error has to come from parsing and not from a value made out of nothing.
        psc.empty_replies = 8;  // all the attempts of one message
        EXPECT_THAT(run(std::string("/tests ") + test), Passes());
        psc.empty_replies = Psc::always;
        EXPECT_THAT(run(std::string("/tests ") + test), FailsWith(code, "Parse"));
    }
}

TEST_F(Psccheck, CtrlBreakPutsTheSensorsEventByteBack) {
    psc.on_request = [this](const Psc::Request& request) {
        // Strikes in the middle of the test, at the request that carries 0 as its second data
        // byte.
        if (request.command == 0x28 && request.data[1] == 0x00) pc.console.press_ctrl_break();
    };
    EXPECT_THAT(run("/tests 12"), ExitsWith(2));
}

}  // namespace

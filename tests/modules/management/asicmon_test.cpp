/*
 * Runs the asicmon program on a simulated PC and checks its exit status, output, error codes and
 * the records it leaves on the drive. The base fixture adds an ASIC and lets a test choose what
 * stands in front of it; the derived one puts TruxDecode there. Test 0 writes records that later
 * runs read, so it has to run before a check that depends on them. Faults are fields of the
 * simulated devices, set between runs, and they stay set until the test changes them.
 */
#include "sim/devices/brumal.h"
#include "tests/support/refused_settings.h"

namespace {

class AsicmonBoards : public ProgramTest {
protected:
    AsicmonBoards() : ProgramTest("asicmon", Fitted::nothing) { sample_package(); }

    // The second run has only the records to go by.
    void expect_pass_as(const char* init_device) {
        // Test 0 finds the ASIC by itself and records how it was reached; the next run gives no
        // /INIT_DEVICE and so depends on that record.
        EXPECT_THAT(run("/tests 0"), Passes());
        EXPECT_EQ(drive.record("INIT_DEVICE"), init_device);
        EXPECT_THAT(run("/tests 2,3,6,9-12"), AllOf(Passes(), Prints("to set (mask: 7df)")));
    }

    sim::Brumal& asic = pc.add<sim::Brumal>();
};

TEST_F(AsicmonBoards, FindsAnAsicThatNeedsNoSetUp) {
    asic.select_at(0x290);
    expect_pass_as("NONE");
}

TEST_F(AsicmonBoards, FindsAnAsicBehindTheBridge) {
    pc.add<sim::TruxDecode>(asic);
    expect_pass_as("NONE");
    EXPECT_THAT(run("/tests 3 /INIT_DEVICE trux /ADDRESS 01400"), Passes());
}

TEST_F(AsicmonBoards, FindsAnAsicBehindTheSuperIo) {
    pc.add<sim::SuperIoDecode>(asic, 0x2E, 0xC1);
    expect_pass_as("SIO");
    EXPECT_THAT(run("/tests 3 /SIO_CFG 0x07"), FailsWith("07003004"));
}

TEST_F(AsicmonBoards, FindsTheSuperIoAtItsOtherPorts) {
    pc.add<sim::SuperIoDecode>(asic, 0x15C, 0xA9);
    expect_pass_as("SIO");
}

TEST_F(AsicmonBoards, RestoresNothingWhenNoAsicAnswers) {
    std::vector<uint32_t> written;
    pc.ports.on_write = [&](uint16_t port, uint32_t value) {
        if (port == 0x296) written.push_back(value);
    };
    // Field compares the whole output, so this also shows that test 2 reports nothing once test 0
    // has failed.
    EXPECT_THAT(run("/tests 0,2"),
                AllOf(ExitsWith(0xFF), testing::Field(&RunResult::output, "Test 0: FAILED\n")));
    // ElementsAre fixes both order and number, so a write that put something back after a failed
    // probe would show up as a fourth element.
    EXPECT_THAT(written, testing::ElementsAre(0x80, 0x80, 0x80));  // each probe's first step
}

// The data port is ADDRESS + 6: a base above FFF9h would wrap to the DMA controller's channel registers.
TEST_F(AsicmonBoards, RefusesAnAddressWhosePortsWouldWrap) {
    // 0xFFF9 + 6 is 0xFFFF, the last port there is, so this is the highest base that fits; 0xFFFA
    // + 6 is 0x10000, which as a 16-bit port is 0.
    asic.select_at(0xFFF9);
    std::set<uint16_t> low_ports_written;
    pc.ports.on_write = [&](uint16_t port, uint32_t) {
        if (port < 0x10) low_ports_written.insert(port);
    };
    for (const std::string address : {"0xFFFA", "0xFFFF"}) {
        const auto refused = AllOf(ExitsWith(0xFF), Not(Prints("PASSED")),
                                   Prints("Parameter ADDRESS = " + address + ", numeric conversion failed"));
        EXPECT_THAT(run_leaving_drive("/tests 2 /ADDRESS " + address), refused);
        sample_package("ADDRESS = " + address);
        EXPECT_THAT(run_leaving_drive("/tests 0"), ExitsWith(0xFF));
        EXPECT_THAT(run_leaving_drive("/tests 2"), refused);
    }
    EXPECT_THAT(low_ports_written, testing::IsEmpty());
    sample_package("ADDRESS = 0xFFF9");
    EXPECT_THAT(run("/tests 0"), Passes());
}

TEST_F(AsicmonBoards, PutsBackAnAsicThatFailsTheProbe) {
    pc.add<sim::SuperIoDecode>(asic, 0x2E, 0xC1);
    asic.fifo_overflow_dead = true;
    EXPECT_THAT(run("/tests 0 /v 1"), AllOf(ExitsWith(0xFF), Prints("00 FIFO overflows the fifo")));
}

TEST_F(AsicmonBoards, TheParameterReaderKnowsEveryTypeAndFailure) {
    struct Case {
        const char* arguments;
        int answer;
        const char* text;
    };
    // The first number is the type, which sets width and sign: 0777 is octal for 0x1FF and keeps
    // FF as type 3, while 128 is 0x80 and type 6 extends its sign to FFFFFF80. The type 4 case
    // gives no KEY and so takes its default: 70000 is 0x11170, and its negative is FFFEEE90. Types
    // 7 and 8 give opposite answers for the same match.
    const Case cases[] = {
        {"1 /KEY 0x12345678", 0, "value 12345678\n"},
        {"2 /KEY -1", 0, "value FFFF\n"},
        {"3 /KEY 0777", 0, "value FF\n"},
        {"4 /default -70000", 0, "value FFFEEE90\n"},
        {"5 /KEY 0x8000", 0, "value FFFF8000\n"},
        {"6 /KEY 128", 0, "value FFFFFF80\n"},
        {"7 /KEY a /default a", 0, "value 1\n"},
        {"8 /KEY a /default a", 0, "value 0\n"},
        {"0 /suffix 7", 1, "Required parameter not found: KEY7\ntype 0\nStandard Error Code = 07000001\n"},
        {"20 /KEY 1", 4, "Invalid Parameter type 20 assigned to KEY\n"},
        {"0 /suffix 12345678901234567890123456789", 5, "Formated parameter label too long KEY123"},
        {"9 /default a,b /record", 0, ", not initialized\n"},
    };
    for (const auto& [arguments, answer, text] : cases) {
        EXPECT_THAT(run_program("asicprobe", std::string("/type ") + arguments),
                    AllOf(ExitsWith(answer), Prints(text)));
    }
}

class Asicmon : public AsicmonBoards {
protected:
    Asicmon() { pc.add<sim::TruxDecode>(asic); }

    // ASSERT_THAT returns from this function only: if self-sense fails, the calling test is marked
    // as failed but goes on.
    void learn() { ASSERT_THAT(run("/tests 0"), Passes()); }
};

TEST_F(Asicmon, RecordsLimitsAndTheDivisorsThatSuitTheFans) {
    asic.voltages[0] = 200;
    asic.voltages[1] = 250;
    asic.voltages[2] = 0;
    asic.fan_rpm = {0, 1500, 4500};
    learn();
    // Voltage limits lie 10% either side of the reading: 200 gives 180 and 220, 0xb4 and 0xdc. A
    // reading of 250 gives 225 and 275, and the upper one is held at 255, 0xff. An input or fan
    // that reads 0 is recorded as ignore.
    const std::pair<const char*, const char*> records[] = {
        {"SENSOR_pos2_5a", "0xb4 0xdc"}, {"SENSOR_pos2_5b", "0xe1 0xff"}, {"SENSOR_pos3_3", "ignore"},
        {"SENSOR_temp", "0x7f 0x26"},    {"SENSOR_fan1", "ignore"},       {"SENSOR_fan2", "0x0 0x7b"},
        {"SENSOR_fan3", "0x0 0xa5"},     {"FAN2DIVIDE_BY", "8"},
    };
    for (const auto& [key, value] : records) EXPECT_EQ(drive.record(key), value) << key;
    EXPECT_EQ(drive.record("FAN1DIVIDE_BY"), std::nullopt);
    EXPECT_EQ(drive.record("BRUMAL", "display.cfg"), "PRESENT, monitoring FAN2");

    // Test 3 initialises the ASIC, and must not take the slow fan's divisor away from test 10.
    asic.voltages[2] = 200;
    EXPECT_THAT(run("/tests 3,10,12"), Passes());
}

TEST_F(Asicmon, RepeatsTheFanTestFromFreshCounts) {
    learn();
    EXPECT_THAT(run("/tests 12,12"), Passes());
}

TEST_F(Asicmon, RecordsTheConfiguredDivisorWhenItDoesNotInitialise) {
    EXPECT_THAT(run("/tests 0 /NO_INIT yes /FAN1DIVIDE_BY 8"), Passes());
    EXPECT_EQ(drive.record("FAN1DIVIDE_BY"), "8");
}

TEST_F(Asicmon, LeavesTheFanTestOutWithoutFans) {
    asic.fan_rpm = {};
    EXPECT_THAT(run("/tests 0,12"), Prints("Test 12: SKIPPED"));
    // The run before recorded the fans as ignored, so test 12 was skipped. Setting one to auto
    // gets past that, and the test then passes with a notice because no fan turns.
    EXPECT_THAT(run("/tests 12 /SENSOR_fan1 auto"),
                AllOf(Passes(), Prints("Fans not tested: parameters set to IGNORE\n")));
}

TEST_F(Asicmon, NamesEachFaultOfTheAsic) {
    struct Case {
        std::function<void()> fault;
        const char *arguments, *code, *text;
    };
    // No case undoes the one before, so a new fault has to be reported ahead of those already set,
    // and the order matters. The fourth and fifth digits of a code are the test number in hex:
    // 0700B00C is test 11. The +5 range comes from self-sense: 10% either side of a reading of
    // 0xba, 186, is 167.4 to 204.6, hence 0xa8 to 0xcc.
    const Case cases[] = {
        {[] {}, "11 /COVER off", "0700B00C", "Chasis intrusion signal not detected"},
        {[&] { asic.divisors_dead = true; }, "12", "0700C00A",
         "Fan2 divisor 2 failed: 153 is not half of 153"},
        {[&] { asic.dead_high_comparators = 0x0108; }, "10", "0700A007",
         "+12 voltage value 0xc0, range 0xae to 0xae (4)"},
        {[&] { asic.false_alarms = 0x0040; }, "10 /SENSOR temp", "0700A00B", "Cross talk: Fan 1 bit"},
        {[&] { asic.voltages[3] = 0x80; }, "10", "0700A008", "+5 voltage value 0x80, range 0xa8 to 0xcc"},
        {[&] { pc.console.when_printed("to set", [&] { asic.celsius = 60; }); }, "10 /SENSOR temp",
         "0700A00D", "limits test: 58"},
        {[&] { asic.cover_open = true; }, "11", "0700B006", "Unexpected detection"},
        {[&] { asic.fifo_overflow_dead = true; }, "3", "07003005", "overflow not detected"},
        {[&] { asic.bits_stuck_high[0x01] = 0x40; }, "3 /SEED -1", "07003001",
         "0x1, expected 0x0, received 0x40 (seed = -1)."},
        {[&] {
             // Assigning the whole map drops the stuck bit of register 0x01 and leaves 0x45 alone;
             // the next case adds 0x42 to it.
             asic.bits_stuck_high = {{0x45, 0x01}};
         },
         "2", "07002001", "miscompare 0x45"},
        {[&] { asic.bits_stuck_high[0x42] = 0x20; }, "3", "07003004", "stuck on"},
        {[&] { asic.reset_output_dead = true; }, "8", "07008003", "reset did not occur"},
    };
    learn();
    for (const auto& [fault, arguments, code, text] : cases) {
        fault();
        EXPECT_THAT(run(std::string("/tests ") + arguments), FailsWith(code, text));
    }
}

TEST_F(Asicmon, StopsTheRunningAsicWhileItTestsTheRegisters) {
    // Port accesses this slow give the simulated ASIC time to work between them, so registers it
    // refreshed by itself could upset the comparison.
    pc.clock.port_time = sim::millisecond;
    EXPECT_THAT(run("/tests 3,2"), Passes());
}

TEST_F(Asicmon, ViolatesOnlyTheChosenSensors) {
    learn();
    EXPECT_THAT(run("/tests 10 /v /SENSOR_temp Only"),
                AllOf(Passes(), Prints("Testing: temp \n"), Prints("mask: 10, status: 10\n")));
    EXPECT_THAT(run("/tests 10 /SENSOR fifo"), AllOf(Passes(), Prints("(mask: 2000)")));
    asic.cover_open = true;
    // Test 10 fails on an alarm it did not provoke. An open cover is such an alarm unless /COVER
    // off takes it out.
    EXPECT_THAT(run("/tests 10 /COVER off"), Passes());
    EXPECT_THAT(run("/tests 10"), FailsWith("0700A00B", "Chassis Intrusion"));
}

TEST_F(Asicmon, DrivesTheIntrusionInputThroughTheChosenPort) {
    // 0x2FC is the modem control register of COM2, 0x2F8 + 4, which holds the RTS bit. The cable
    // hangs on that port, so the run without /LED com2 does not move the intrusion input and
    // fails.
    pc.add<sim::IntrusionCable>(asic, 0x2FC);
    EXPECT_THAT(run("/tests 13"), FailsWith("0700D00C"));
    EXPECT_THAT(run("/tests 13 /LED com2 /v"),
                AllOf(Passes(), Prints("com2 drive RTS high\ndrive RTS low\ndrive RTS high\n")));
    asic.cover_open = true;
    EXPECT_THAT(run("/tests 13 /LED com2"), FailsWith("0700D006"));
}

TEST_F(Asicmon, ShowsTheReadingsUntilAKeyIsPressed) {
    pc.console.when_printed("****", [&] { pc.console.type(" "); });
    // The hi row is 10% above the reading, cut to a whole number: 0x9c is 156, and 171.6 becomes
    // 171, 0xab.
    EXPECT_THAT(
        run("/tests 7"),
        AllOf(Passes(), Prints("CHSS FIFO SMI\nhi 0xab 0xac "), Prints("0x7f 0x00 0x00 0x00 \n"),
              Prints("   0x9c 0x9d 0xce 0xba 0xc0 0xd6 0xd0 0x23 0x5a 0x99 0xff **** **** **** ****")));
    EXPECT_EQ(pc.console.keys.size(), 1u);
}

TEST_F(Asicmon, FailsOnAMalformedParameterAndChangesNothing) {
    const char* const cases[][3] = {
        {"4 /REG zz /BYTE 1", "07004002", "Parameter REG = zz, numeric conversion failed"},
        {"4 /REG 0x2B /BYTE 0x1G", "07004002", "BYTE = 0x1G"},
        {"5 /REG 0x2B /BIT 0x100", "07005002", "BIT = 0x100"},
        {"2 /COUNT many", "07002002", "COUNT = many"},
        {"9 /SENSOR_pos5 0x10", "07009002", "SENSOR_pos5 = 0x10"},
        {"12 /FAN1DIVIDE_BY 3", "0700C003", "Parameter FAN1DIVIDE_BY = 3, not one of: 2,4,8,1"},
    };
    for (const auto& [arguments, code, text] : cases) {
        EXPECT_THAT(run(std::string("/tests ") + arguments), FailsWith(code, text));
    }
    package("COVER = " + std::string(120, 'x'));
    // The 120 characters make the error message too long; the program then prints an alert first
    // and still reports the parameter error with its code.
    EXPECT_THAT(run("/tests 11"), FailsWith("0700B003", "ALERT: Error message too long!\n\n*** ERROR"));
}

TEST_F(Asicmon, LeavesWhatTheUtilitiesWroteAndResetsTheMachine) {
    allow_change("PCI");
    allow_change("monitor register 2Bh");
    EXPECT_THAT(run("/tests 4,5 /NO_INIT yes /REG 0x2B /BYTE 0x50 /BIT 5"), Passes());
    // /BIT is a mask and not a bit number: 0x50 with 0x05 set gives 0x55, where bit number 5 would
    // give 0x70.
    EXPECT_EQ(asic.registers[0x2B], 0x55);
    allow_change("monitor");
    EXPECT_THAT(run("/tests 1 /SENSOR_pos2_5a \"0x10 0xF0\""), Passes());
    EXPECT_EQ(asic.registers[0x2B], 0xF0);
    // The simulator turns a reset into an exception, so the run sits in a lambda for the matcher
    // to call.
    EXPECT_THAT([&] { run("/tests 8"); },
                testing::ThrowsMessage<sim::RunError>(HasSubstr("reset the machine")));
}

TEST_F(Asicmon, ListsItsTestsAndPrintsByLevel) {
    const RunResult list = run("/sub");
    EXPECT_THAT(list, AllOf(ExitsWith(0), Prints("various parameters\n02 REGISTERS reads")));
    EXPECT_EQ(std::ranges::count(list.output, '\n'), 11);
    // /v 2 shows the polling but not the parameters, which come at level 3; /v! 3 shows the
    // parameters without the polling.
    EXPECT_THAT(run("/tests 11 /v 2"),
                AllOf(Prints("Ignore fan 2 set to 1\n11 CHASSIS INTRUSION checks"),
                      Prints("polling CLEAR current: 0, mask: 1000, stubborn bits: 0\n00-0f: 00 00"),
                      Prints("\n40-4f: 00 "), Not(Prints("ADDRESS"))));
    EXPECT_THAT(run("/tests 11 /v! 3"),
                AllOf(Prints("INIT_DEVICE = NONE\nADDRESS = 0x290\n"), Not(Prints("polling"))));
    // 14 is no test of this program, yet its number still goes into the code as 0E.
    EXPECT_THAT(
        run("/tests 0,14,9"),
        AllOf(ExitsWith(0xFF),
              Prints("\n*** ERROR ASICMON  a4.12\nInvalid test number.\nStandard Error Code = 0700E000\n")));
}

TEST_F(Asicmon, PutsEverythingBackAfterCtrlBreak) {
    learn();
    pc.console.press_ctrl_break_after("to set");
    EXPECT_THAT(run("/tests 10"), ExitsWith(2));
}

}  // namespace

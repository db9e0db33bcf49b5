/*
 * Drives the hardware monitor's test program against a simulated LM78 or LM79, reached through an
 * SMBus host or the ISA bus. Test 0 finds the chip and records limits around its present readings,
 * and the other tests judge the chip by those records. Most bodies therefore call learn() on a
 * good chip first and only then break the chip, the host or the PCI BIOS. The error codes carry
 * the test number as two hex digits after 099, so test 20 gives 09914 and then the error's own
 * number.
 */
#include "sim/devices/lm78.h"
#include "tests/support/fixture.h"

namespace {

using Host = sim::SmbusHost;

class Smbmon : public ProgramTest {
protected:
    Smbmon() : ProgramTest("smbmon") {}

    // ASSERT_THAT needs a function that returns void, and a failure here ends learn() alone, not
    // the test that called it.
    void learn() { ASSERT_THAT(run("/tests 0"), Passes()); }

    // Records hold over the package, and a later record over an earlier one.
    void set(const std::string& lines) {
        // Appending keeps the limits that test 0 learned and lets the new lines override them, so
        // learn() has to come first.
        drive.write("selfsens.cfg", drive.read("selfsens.cfg") + lines + "\n");
    }

    void expect_records(std::initializer_list<std::pair<const char*, const char*>> records) {
        for (const auto& [key, value] : records) EXPECT_EQ(drive.record(key), value) << key;
    }

    void fail_reads_of(uint8_t index, uint8_t status) {
        // Copies index and status, because the hook runs long after this function has returned.
        // Writes and reads of other registers get 0 and go through. A new call replaces the
        // earlier fault.
        host.fault = [=](bool reading, uint8_t command) { return reading && command == index ? status : 0; };
    }

    Host& host = pc.get<Host>();
    sim::Lm78& chip = pc.get<sim::Lm78>();
};

TEST_F(Smbmon, PassesAnLm78OnTheSmbusWithTheLimitsItLearned) {
    sample_package("seed = 7\n");
    chip.voltages[0] = 100;
    learn();
    EXPECT_EQ(drive.record("LM78", "display.cfg"), "SMB Address 0x2D, FAN1 FAN2 present, Chassis Cover ON");
    // Limits lie 5% either side of the reading, with fractions dropped: 3072 mV gives 3225.6 and
    // 2918.4, recorded as 3225 and 2918.
    expect_records({{"interface", "SMB"},
                    {"mask", "0x400"},
                    {"vid_bits", "0xA"},
                    {"volt_max_4", "3225"},
                    {"volt_min_4", "2918"},
                    {"fan1_speed_max", "7875"},
                    {"fan1_speed_min", "7124"}});

    // Test 8 is left out because it needs a loopback port in the settings.
    const RunResult result = run("/tests 1-7,9,10 /v");
    EXPECT_THAT(result, Passes());
    for (
        const char* line : {
            "Seed = 7\nSaving regs\nReg 0x40, Wrote 0x2D\n",
            "Restoring RAM, 0x60 - 0x7F\n",
            "Signal +12V,  Read 3072 mV, Max 3225 mV, Min 2918 mV\n",
            "Read 95 F, Max 99 F, Min 90 F\n",
            "FAN1, Divisor 1, Read 7500 rpm (raw 0xB4), Max 7875 rpm, Min 7124 rpm\nFAN2 divisor 1 cannot be tested\n",
            "FAN3 is not present\n",
            "Chassis cleared after 55ms\nReg 0x42, Read 0x",
            "Chassis cover is present\n",
            "Comparator \"Fan3\" ignored\nAfter normal limits, status = 0x0800\n"
            "Comparator \"+2.5Va\": Read 0x64, High 0x69, Low 0x5E\n",
        }) {
        EXPECT_THAT(result, Prints(line));
    }
}

TEST_F(Smbmon, FallsBackToIsaAndKnowsAnLm79) {
    sample_package();
    // With no slave answering on the SMBus, the program has to find the chip at its ISA address.
    host.slaves.clear();
    chip.is_lm79 = chip.cover_open = true;
    chip.fan_rpm = {};
    EXPECT_THAT(run(), AllOf(Passes(), Prints("Test 6: SKIPPED")));
    EXPECT_EQ(drive.record("LM79", "display.cfg"), "ISA Address 0x0290, Fans not present, Chassis Cover OFF");
    // The LM79 shows one VID bit more than the LM78: 0x1A here against 0xA above.
    EXPECT_THAT(run("/tests 9 /v"), Prints("Verified Device ID = 0x80\nRead/Verified VID = 0x1A\n"));
}

TEST_F(Smbmon, RecordsNothingWithoutAChipOrAfterAFailedRead) {
    fail_reads_of(0x23, Host::collision);
    EXPECT_EQ(run().output, "Test 0: FAILED\n");
    host.slaves.clear();
    chip.on_isa = false;
    EXPECT_EQ(run().output, "Test 0: FAILED\n");
    // Checked after both runs, so neither the failed read nor the missing chip may have left a
    // file behind.
    EXPECT_FALSE(drive.has("selfsens.cfg"));
}

// The plain 5% margin would leave the accepted range. 0 degrees C is 32 F, whose lower limit would
// be 30 but is held at 32; 0xFF is 255 steps of 16 mV, so the upper limit stays at 4080 instead of
// 4284; the fan's lower limit stops at 65535.
TEST_F(Smbmon, LearnsOnlyLimitsThatItWillAccept) {
    chip.celsius = 0;
    chip.voltages[1] = 0xFF;
    chip.fan_rpm[2] = 200000;
    learn();
    expect_records(
        {{"temp_max", "33"}, {"temp_min", "32"}, {"volt_max_1", "4080"}, {"fan3_speed_min", "65535"}});
    EXPECT_THAT(run("/tests 4,5"), Passes());
}

TEST_F(Smbmon, NamesEachFaultOfTheChip) {
    struct Case {
        std::function<void()> fault;
        const char *test, *code, *text;
    };
    // The faults pile up, as nothing repairs the chip between rows. The row with an empty fault
    // relies on this: it meets the bit stuck in register 0x21 by the row above it. A stopped fan
    // still shows a speed, because its counter ends at 255: 1350000 / (255 * 8) is 661 rpm.
    const Case cases[] = {
        {[&] { chip.voltages[3] = 0xB0; }, "4", "09904013",
         "\"+5V\" out-of-range, read 2816 mV, max 3124 mV, min 2827 mV"},
        {[&] { chip.celsius = -40; }, "5", "09905014", "read -40 F, max 99 F, min 90 F"},
        {[&] { chip.fan_rpm[1] = 0; }, "6", "09906015",
         "FAN2, divisor 8\nRead 661 rpm, Max 4632 rpm, Min 4191 rpm"},
        {[&] { chip.fan_rpm[0] = 700000; }, "6", "09906015", "FAN1, divisor 1\nRead 65535 rpm"},
        {[&] { chip.vid ^= 1; }, "9", "09909019", "expected 0xA, read 0xB"},
        {[&] { chip.false_alarms = 0x0200; }, "10", "0990A01A", "\"-12Vin\"\nRead 0xD6, High 0xE0, Low 0xCB"},
        {[&] { chip.dead_high_comparators = 0x0004; }, "10", "0990A01B", "\"+3.3V\""},
        {[&] { chip.dead_low_comparators = 0x0010; }, "10", "0990A01C", "\"Temp\""},
        {[&] { chip.cover_open = true; }, "7", "09907018", "Unexpectly detected Chassis"},
        {[&] { chip.chassis_clear_time = 5 * sim::second; }, "7", "09907016", "chassis clear"},
        {[&] { chip.bits_stuck_high[0x45] = 0x04; }, "1", "09901010", "register 0x45"},
        {[&] { chip.bits_stuck_high[0x1F] = 0x02; }, "2", "09902011", "RAM offset 0x1F"},
        {[&] { chip.bits_stuck_high[0x21] = 0x01; }, "3", "09903011", "RAM offset 0x61"},
        {[] {}, "4", "09904012", "reg 0x21, read 0x01"},
        {[&] { chip.reset_output_dead = true; }, "20", "0991401D", "Reset did not occur"},
    };
    // Must come before the loop, or the limits would be learned from a broken chip.
    learn();
    for (const auto& [fault, test, code, text] : cases) {
        fault();
        EXPECT_THAT(run(std::string("/tests ") + test), FailsWith(code, text));
    }
}

TEST_F(Smbmon, StopsARunningMonitorWhileItTestsTheValueRam) {
    learn();
    // Sets the start bit after learning, so the monitor is running when test 3 begins. A running
    // monitor keeps storing fresh readings in the value RAM and would spoil the patterns written
    // there.
    chip.write(sim::Lm78::config_register, 0x01);
    pc.clock.port_time = sim::millisecond;
    EXPECT_THAT(run("/tests 3"), Passes());
}

TEST_F(Smbmon, NamesEachFailureOfATransfer) {
    learn();
    // The busy row has to stay last: its fault is still in force in the run below, which expects
    // the transaction to be killed.
    const std::pair<uint8_t, const char*> cases[] = {{Host::done | Host::device_error, "09909009"},
                                                     {Host::done | Host::collision, "0990900A"},
                                                     {Host::done | Host::killed, "0990900B"},
                                                     {Host::busy, "0990900C"}};
    for (const auto& [status, code] : cases) {
        fail_reads_of(0x47, status);
        EXPECT_THAT(run("/tests 9"), FailsWith(code));
    }
    EXPECT_THAT(
        run("/tests 9 /vv"),
        Prints("TRUX4 Rev ID = 0x01\nSMB Base Addr = 0x7000\nSMB IOSE Reg = 0x00\nSMB Host Cfg Reg = 0x08\n"
               "Killing SMB transaction\nSMB Read:  slave_addr = 0x2D, cmd_code = 0x47, data = 0x"));
    // A status that is stuck before the transfer has its own code, 08, while a collision during
    // one gives 0A.
    host.stuck_status = Host::collision;
    EXPECT_THAT(run("/tests 9"), FailsWith("09909008"));
}

// A word covers two registers, low byte first. Writing 0A5B at 0x2B leaves 5B there and 0A in
// 0x2C; reading 7C0A joins that 0A with the 7C placed in 0x2D.
TEST_F(Smbmon, TheHostDriverTransfersWordsOnceItIsInitialised) {
    allow_change("monitor register 2");
    chip.registers[0x2D] = 0x7C;
    EXPECT_EQ(run_program("smbprobe", "").output, "[7][7][0][0][0][0]7C0A\n");
    EXPECT_EQ(chip.registers[0x2B], 0x5B);
    EXPECT_THAT(run_program("smbprobe", "/vv"), Prints("cmd_code = 0x2B, data = 0x0A5B\n"));
}

// Each fault strikes earlier than the one before. The fixture sees to it that the host is switched off again.
TEST_F(Smbmon, ReleasesTheHostWhereverOpeningFails) {
    // Function 0x0B writes a PCI configuration byte and 0x08 reads one. Only accesses to the host
    // configuration register are refused, and each call replaces the last refusal.
    const auto refuse = [&](uint8_t function) {
        pc.pci_bios.fault = [=](const sim::Call& call) {
            return call.al == function && call.di == Host::host_config_register ? sim::PciBios::bad_register
                                                                                : 0;
        };
    };
    // Earlier faults stay in place, so a row shows its own code only because it stops the program
    // sooner than those above. Reordering the rows would hide some of them.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { set("device_id = 0x80"); }, "0990900F"},
        {[&] { refuse(0x0B); }, "09909003"},
        {[&] { refuse(0x08); }, "09909002"},
        {[&] { host.set(Host::base_register, 2, 0x0001); }, "09909006"},
        {[&] { host.set(Host::revision_register, 1, 0); }, "09909005"},
        {[&] { host.present = false; }, "09909004"},
        {[&] { pc.pci_bios.present = false; }, "09909001"},
    };
    learn();
    for (const auto& [fault, code] : cases) {
        fault();
        EXPECT_THAT(run("/tests 9"), FailsWith(code));
    }
}

TEST_F(Smbmon, WritesNothingBackThatItCouldNotRead) {
    learn();
    // The program has to give up on the failed read; going on would put an unread value back into
    // the limit.
    fail_reads_of(0x3D, Host::device_error);  // the limit of fan 3, which the test itself leaves alone
    EXPECT_THAT(run("/tests 10"), FailsWith("0990A009"));
    fail_reads_of(0x46, Host::device_error);
    EXPECT_THAT(run("/tests 7"), FailsWith("09907009"));
}

TEST_F(Smbmon, DrivesTheIntrusionInputThroughTheChosenPort) {
    learn();
    // 0x2FC is the modem control register of COM2, 0x2F8 + 4, which holds the RTS bit. Without the
    // chassis_loopback setting the cable goes unused and the test fails.
    pc.add<sim::IntrusionCable>(chip, 0x2FC);
    EXPECT_THAT(run("/tests 8"), FailsWith("09908017"));
    set("chassis_loopback = com2");
    EXPECT_THAT(run("/tests 8 /v"), AllOf(Passes(), Prints("COM2 RTS Control Port 0x02FC\n")));
    chip.cover_open = true;
    EXPECT_THAT(run("/tests 8"), FailsWith("09908018"));
}

TEST_F(Smbmon, RefusesBadSettingsAndUnknownTests) {
    // Nothing has been learned yet, so the missing record ends the run before test 5.
    EXPECT_THAT(run("/tests 4,5"),
                AllOf(FailsWith("0990400D", "not found: fan3_speed_min"), Not(Prints("Test 5"))));
    learn();
    EXPECT_EQ(
        run("/tests 15").output,
        "*** ERROR SMBMON X4.00\nInvalid sub-test number (15)\nStandard Error Code = 0990F000\nTest 15: FAILED\n");
    // The exit code is that of the last test, so the pass of test 9 covers the bad number.
    EXPECT_THAT(run("/tests 15,9"), ExitsWith(0));
    set("interface = PCI\ncomp_accuracy = 11");
    EXPECT_THAT(run("/tests 9"),
                AllOf(FailsWith("0990900E", "interface = PCI"), Prints("comp_accuracy = 11")));
}

TEST_F(Smbmon, ReportsAFanWithoutASpeedAfterAFailedSelfSense) {
    host.slaves.clear();
    chip.on_isa = false;
    // A failed test 0 does not end the run, so test 6 has to cope with a speed limit of 0.
    EXPECT_THAT(run("/tests 0,6"), FailsWith("0990600E", "fan2_speed_max = 0"));
}

TEST_F(Smbmon, ReadsAndWritesOneRegisterAndResetsTheMachine) {
    learn();
    package("reg = 0x80\ndata = 1");
    EXPECT_THAT(run("/tests 21,22"), AllOf(FailsWith("0991500E", "reg = 0x80"), FailsWith("0991600E")));
    package("reg = 0x2B\ndata = 0x5A");
    allow_change("monitor register 2Bh");
    // Writes first and reads second, so that the read can show the new value.
    EXPECT_THAT(run("/tests 22,21"),
                AllOf(Prints("Reg 0x2B, Written 0x5A\n"), Prints("Reg 0x2B, Read 0x5A\n")));
    // ThrowsMessage wants something to call, hence the lambda; the simulated reset leaves run() as
    // an exception.
    EXPECT_THAT([&] { run("/tests 20"); },
                testing::ThrowsMessage<sim::RunError>(HasSubstr("reset the machine")));
}

TEST_F(Smbmon, PutsEverythingBackAfterCtrlBreak) {
    learn();
    const std::pair<const char*, const char*> cases[] = {
        {"/tests 10 /v", "After highs exceeded"},
        {"/tests 2 /vv", "Write: slave_addr = 0x2D, cmd_code = 0x05"},
        {"/tests 9 /vv", "Killing"},
    };
    for (const auto& [arguments, text] : cases) {
        // Comparing with a std::string compares the letters and not two pointers. The host stays
        // busy from here on, so this row comes last.
        if (text == std::string("Killing")) fail_reads_of(0x47, Host::busy);
        pc.console.press_ctrl_break_after(text);
        EXPECT_THAT(run(arguments), AllOf(ExitsWith(2), Not(Prints("ERROR")))) << arguments;
    }

    // A register that cannot be put back is no error of the test that was stopped.
    allow_change("monitor");
    // Replaced while the program saves the RAM: from here reads work and writes collide, so the
    // restore after the break fails.
    pc.console.when_printed("Saving RAM", [&] {
        host.fault = [](bool reading, uint8_t) { return reading ? 0 : Host::collision; };
    });
    pc.console.press_ctrl_break_after("cmd_code = 0x05");
    EXPECT_THAT(run("/tests 2 /v /vv"), AllOf(ExitsWith(2), Not(Prints("ERROR"))));
}

}  // namespace

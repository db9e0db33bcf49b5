/*
 * Runs raidchk on a simulated PC with a DAC960 controller and judges it by its printed codes, its
 * exit code, the records it leaves and the traces in the controller and drive models. A test sets
 * parameters or runs test 0, which senses the hardware and records it, then alters the model and
 * runs the tests that should notice. Model settings last until the test body changes them again,
 * so the order of steps within a body matters. Waits pass in simulated time, which lets timeouts
 * of minutes be bounded exactly. A second fixture repeats runs with stray interrupts on the
 * controller's line, and the last tests break runs off to check the clean-up.
 */
#include <utility>

#include "sim/devices/dac960.h"
#include "tests/support/fixture.h"

namespace {

using sim::Dac960;
using sim::format;

// A package without these two records, or with wrong values in them, ends the run before any
// verdict, as EndsTheRunWhenItCannotReachTheController shows. Packages built elsewhere in the
// tests therefore start with them.
constexpr char controller_keys[] = "MYLEX_CONTROLLER_VENDOR_ID = 0x1069\nDAC960_DEVICE_ID = 1\n";

// The constructor supplies the identifying records and nothing else, so a test that needs more
// must call self_sense or install a package of its own.
class Raidchk : public ProgramTest {
protected:
    Raidchk() : ProgramTest("raidchk") { package(controller_keys); }

    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
    // without its records.
    void self_sense() { ASSERT_THAT(run("/tests 0"), Passes()); }

    // The fourth and fifth characters of an error code are the test number in hex: 06216034 holds
    // 16h, so test 22 is run. A table of codes thus needs no column for test numbers.
    RunResult run_test_of(const std::string& error_code) {
        return run(format("/tests %d", std::stoi(error_code.substr(3, 2), nullptr, 16)));
    }

    // Both ends of the block range are included. The drive address 12h stands for channel 1,
    // target 2. Because the further lines come last, a key repeated there prevails over the one
    // set here, which FailsABadRangeOrABadDisk uses to change the number of drives.
    void disk_package(int type, uint32_t first, uint32_t last, const std::string& more = "") {
        package(controller_keys +
                format("dac_test_drives = 1\ndac_test_drive_00 = 0x12\nDAC_Test_Type = %d\n"
                       "dac_begin_lba_00 = %u\ndac_end_lba_00 = %u\n",
                       type, first, last) +
                more);
    }

    // The package names the drive and its range itself, so test 5 runs here without a self-sense
    // before it.
    RunResult run_disk_test(int type, uint32_t first, uint32_t last, const std::string& more = "") {
        disk_package(type, first, last, more);
        return run("/tests 5");
    }

    // This must be declared ahead of disk, whose initializer uses it.
    Dac960& controller = pc.get<Dac960>();
    // Refers to an element inside the controller's map. Once a test erases that element or clears
    // the map, disk dangles and must not be used again.
    sim::ScsiDrive& disk = controller.drives[0x12];
};

TEST_F(Raidchk, PassesAGoodControllerWithoutWritingToADrive) {
    sample_package();
    self_sense();
    EXPECT_EQ(drive.record("DAC_Number_of_Devices"), "0x3");
    EXPECT_EQ(drive.record("DAC_TEST_DRIVE_01"), "0x12");
    EXPECT_EQ(drive.record("DAC_RAID_PHYSICAL_SIZE_SYSTEM_DRIVE_0"), "0x800");
    EXPECT_THAT(run("/v"),
                AllOf(Passes(), Prints("IO_BASE = d000 \nINTERRUPT = a\n"), Prints("FOUND 3 DEVICE(S)")));
    std::vector<std::pair<int, int>> diagnostics;
    for (const int code : {0x00, 0x01, 0x03, 0x10, 0x11, 0x12, 0x13, 0x14}) diagnostics.emplace_back(code, 0);
    // These diagnostics run once for each channel, so each code is expected twice in a row, for
    // channel 0 and then for channel 1. The comparison below also fixes the order.
    for (const int code : {0x20, 0x21, 0x22, 0x25, 0x26, 0x30, 0x31, 0x32})
        diagnostics.insert(diagnostics.end(), {{code, 0}, {code, 1}});
    EXPECT_EQ(controller.diagnostics_run, diagnostics);
    EXPECT_THAT(run("/tests 5"), AllOf(Passes(), Prints("ch/tg 12\r")));
    // The reads are keyed by block number, so the size counts different blocks, not read commands.
    EXPECT_EQ(disk.reads.size(), 1000u);
    for (const auto& [address, device] : controller.drives) EXPECT_TRUE(device.written.empty());
}

TEST_F(Raidchk, SelfSenseKeepsTheSecondDeviceIdAndWantsADrive) {
    // Offset 02h of PCI configuration space holds the device ID.
    controller.set(0x02, 2, 2);
    controller.channels = 1;
    // With a single channel the sensed count falls from 3 devices to 2, even with a target count
    // as large as FFh.
    controller.targets = 0xFF;
    self_sense();
    EXPECT_EQ(drive.record("DAC960_DEVICE_ID"), "0x2");
    EXPECT_EQ(drive.record("DAC_Number_of_Devices"), "0x2");
    controller.drives[0x00].motor_works = false;
    // In SCSI sense data the third byte holds the sense key, and 2 means not ready.
    EXPECT_THAT(run("/tests 0"), AllOf(FailsWith("06200079", "Data = 70 0 2 0"), FailsWith("06200077")));
    controller.drives.clear();
    // Comparing the whole output shows that no error block is printed here, unlike the case of the
    // dead motor above.
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    controller.present = false;
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
}

TEST_F(Raidchk, NoticesWhatChangedSinceSelfSense) {
    self_sense();
    // Puts a wrong value in one field, runs the test that the code names and restores the field,
    // so that no fault carries over into the next case. The check must stay an EXPECT: an ASSERT
    // would return before the restoring line.
    const auto expect = [&](auto& field, auto value, const std::string& code, const std::string& text = "") {
        const auto good = std::exchange(field, value);
        EXPECT_THAT(run_test_of(code), FailsWith(code, text));
        field = good;
    };
    expect(controller.offline_drives, 1, "06201081");
    expect(controller.critical_drives, 1, "06201082");
    // The high digit of an address is the channel and the low digit the target: 12h is printed as
    // channel 1, target 2, and 03h as channel 0, target 3.
    expect(controller.dead_drives, std::vector<uint8_t>{0x12, 0x03}, "06201083",
           "DEAD are 2\nCHANNEL 1 TARGET 2 \nCHANNEL 0 TARGET 3 \n");
    expect(controller.firmware_major, 3, "06201062", "ACTUAL Major Version of the Controller Firmware  3 \n");
    expect(controller.firmware_minor, 1, "06201063");
    expect(controller.config[0x08], 9, "06201076");
    // The message gives the port, d000h plus 0Eh, and the stuck bit as a mask, not as a bit
    // number.
    expect(controller.mailbox_stuck_low[0x0E], 0x80, "06202004", "Address = d00e, Bit 80 \n");
    expect(disk.vendor, "KESTREL", "0620302d", "Channel 10  Target 2 \nACTUAL VENDOR KESTREL \n");
    expect(disk.model, "FD2200W", "0620302e");
    expect(disk.revision, "A105", "06203070", "LEVEL A105 for Channel/Target 12 \n");
    expect(controller.cache_bytes, 8 * sim::mib, "06206081", "value is 4 and the actual is 8");
    expect(controller.flash[0x20000], 0x5A, "06216034");
    // The RAID level and the cache setting share one byte, so 05h and 80h must draw different
    // codes.
    expect(controller.system_drives[1].level_and_cache, 0x05, "06217039");
    expect(controller.system_drives[1].level_and_cache, 0x80, "06217040");
    // In blocks of 512 bytes, 100000h blocks are 512 MB. The total recorded by self-sense is 800h,
    // or 2048, and it falls to 1536 because this arm shrinks from 1024 to 512.
    expect(controller.system_drives[0].arm_blocks[1], 0x100000, "06217041",
           "ACTUAL Physical Size of System Drive(s) is 1536");
    expect(controller.system_drives, std::vector{controller.system_drives[0]}, "06217080");

    // No chunk holds this byte, and only a name's start counts.
    controller.flash[0x2000] ^= 0xFF;
    disk.model = "FD21";
    EXPECT_THAT(run("/tests 3,22"), Passes());
    // This comes last because it destroys the element that disk refers to.
    controller.drives.erase(0x12);
    EXPECT_THAT(run("/tests 3"), FailsWith("06203030", "Channel 10 and Target 2"));
}

TEST_F(Raidchk, NamesEachRecordThatIsMissing) {
    self_sense();
    // The untouched copy from which each case starts, so that one record at a time is missing.
    const std::string records = drive.read("selfsens.cfg");
    const std::pair<std::string, std::string> cases[] = {
        {"DAC_FIRMWARE_MAJOR", "06201060"},
        {"DAC_FIRMWARE_MINOR", "06201061"},
        {"DAC_HARDWARE_REV", "06201074"},
        {"DAC_Number_of_Devices", "06203027"},
        {"DAC_VENDOR_02", "06203029"},
        {"DAC_MODEL_02", "06203030"},
        {"DAC_PRODUCT_REVISION_02", "06203031"},
        {"dac_device_address_02", "06203032"},
        {"DAC_TEST_DRIVES", "06205043"},
        {"DAC_BEGIN_LBA_01", "06205045"},
        {"DAC_END_LBA_01", "06205046"},
        {"DAC_CACHE_RAM_SIZE", "06207035"},
        {"DAC_CHECKSUM", "06216033"},
        {"DAC_System_Drives", "0621703a"},
        {"DAC_RAID_Level", "06217038"},
        {"DAC_RAID_CACHE", "0621703b"},
        {"DAC_RAID_PHYSICAL", "06217042"},
    };
    for (const auto& [key, code] : cases) {
        // Hides a record by changing the start of its name. The search heeds case, so keys must be
        // spelled as self-sense writes them. A key that is not found gives npos, and insert then
        // throws, so a misspelt case cannot pass unnoticed.
        drive.write("selfsens.cfg", std::string(records).insert(records.find(key), "OTHER_"));
        EXPECT_THAT(run_test_of(code), FailsWith(code));
    }
}

TEST_F(Raidchk, FailsWithoutRoomForItsBuffers) {
    // The library takes 2000h paragraphs and the program at most as many; the rest goes in steps of 16 KiB.
    std::string output;
    // The output of all rounds is collected, since the two buffer failures show at different
    // amounts of free memory. The loop ends when the second code turns up, and the check after it
    // demands that the first was seen by then.
    for (uint16_t paragraphs = 0x5000; output.find("06205058") == output.npos; paragraphs -= 0x400) {
        // Takes all but the wanted number of paragraphs from the largest free block. The block
        // stays taken, so after the first round each step takes another 400h paragraphs of 16
        // bytes, which is 16 KiB.
        pc.dos.arena.allocate(pc.dos.arena.largest_free() - paragraphs, sim::Arena::owned_by_itself);
        // Early rounds have enough memory and do write to the disk. Clearing here makes the check
        // after the loop speak for the last round, where a buffer was refused.
        disk.written.clear();
        output += run_disk_test(1, 0, 0).output;
        ASSERT_THAT(output, HasSubstr("Test 5: "));
    }
    EXPECT_THAT(output, HasSubstr("for Write Buffer \nStandard Error Code = 06205059"));
    EXPECT_TRUE(disk.written.empty());
    // Still in the smallest memory reached, the test that only reads has a code of its own for its
    // buffer.
    EXPECT_THAT(run_disk_test(0, 0, 0), FailsWith("06205057"));
}

TEST_F(Raidchk, KeepsGarbledCountsInsideItsTables) {
    self_sense();
    controller.garbled_counts = true;
    const RunResult result = run("/tests 1,23");
    EXPECT_THAT(result, AllOf(FailsWith("06201083", "DEAD are ff"), Prints("Test 23: PASSED")));
    // A count of FFh taken at its word would list 255 drives. The limit on lines shows that the
    // listing stops well before that.
    EXPECT_LT(std::ranges::count(result.output, '\n'), 110);
}

TEST_F(Raidchk, EndsTheRunWhenItCannotReachTheController) {
    for (const auto& [lines, code] :
         {std::pair{"", "0620000e"},
          {"MYLEX_CONTROLLER_VENDOR_ID = 1", "0620000f"},
          {"MYLEX_CONTROLLER_VENDOR_ID = 0x1069", "06200010"},
          {"MYLEX_CONTROLLER_VENDOR_ID = 0x1069\nDAC960_DEVICE_ID = 4", "06200011"}}) {
        package(lines);
        // Test 2 is asked for twice and no verdict is printed for it, so the run ended and did not
        // merely fail one test.
        EXPECT_THAT(run("/tests 2,2"), AllOf(FailsWith(code), Not(Prints("Test 2:"))));
    }
    package(controller_keys);
    for (const uint8_t line : {0, 16}) {
        controller.config[0x3C] = line;
        EXPECT_THAT(run("/tests 2"), AllOf(FailsWith("06202073"), FailsWith("06202002")));
    }
    // DI carries the register number in PCI BIOS calls, so only the read of the first base address
    // fails. The value 87h is the PCI BIOS code for a bad register number.
    pc.pci_bios.fault = [](const sim::Call& call) { return call.di == 0x10 ? 0x87 : 0; };
    EXPECT_THAT(run("/tests 2"), AllOf(FailsWith("06202008"), FailsWith("06202072")));
    pc.pci_bios.present = false;
    EXPECT_THAT(run("/tests 2"), FailsWith("06202001"));
}

TEST_F(Raidchk, Test4EndsTheRunWithTheLastResult) {
    EXPECT_THAT(run("/tests 25,4,2"), AllOf(FailsWith("06219003"), ExitsWith(0xFF), Not(Prints("Test 2:"))));
    // Test 25 fails first, but test 2 passes just before test 4, and its result becomes the exit
    // code. The second 25 is not reached, or the code would not be 0.
    EXPECT_THAT(run("/tests 25,2,4,25"), ExitsWith(0));
}

TEST_F(Raidchk, WorksOnAnyInterruptLineAndPutsItsMaskBack) {
    for (const auto& [line, mask] : {std::pair{5, 0xFFD8}, {7, 0xFFF8}, {15, 0x7FF8}, {10, 0xFFFC}}) {
        controller.config[0x3C] = line;
        pc.pic.mask = mask;
        EXPECT_THAT(run("/tests 10"), Passes()) << line;
    }
}

TEST_F(Raidchk, JudgesTheControllersAnswers) {
    allow_change("RAID status not taken");
    // Leaves a status for a command identifier 77h waiting before the run starts, which the
    // program must not take for the answer to its own command.
    controller.post_status(0x77, 0x0104);
    // Status 2 on leaving diagnostic mode still counts as a pass, whereas status 1 fails the same
    // test in FailsADiagnosticOrItsModeSwitch.
    controller.forced_status[Dac960::leave_diag_mode] = 0x0002;
    allow_change("RAID diagnostic mode");
    EXPECT_THAT(run("/tests 10"), Passes());
    controller.forced_status[0x01] = 0x0104;
    EXPECT_THAT(run("/tests 1"),
                FailsWith("0620100a", "did not recognize the last command 5,cmd id 1,type 5 \n"));
    // The command was sent with identifier 1 and its status comes back with 41h.
    controller.identifier_error = 0x40;
    EXPECT_THAT(run("/tests 1"), FailsWith("06201049", "EXPECTED = 1, ACTUAL = 41 \n"));
}

TEST_F(Raidchk, GivesUpOnAControllerThatNeverAnswers) {
    controller.mailbox_jammed = true;
    EXPECT_THAT(run("/tests 1"), FailsWith("0620107a", "stuck LDB bits 1 at d040"));
    EXPECT_LT(pc.clock.now(), 10 * sim::second);
    controller.mailbox_jammed = false;
    // Two kinds of failure are told apart: above, the mailbox never becomes free for a command,
    // while here commands are taken and these opcodes get no answer.
    controller.unanswered_opcodes = {0x05, 0x32};
    EXPECT_THAT(run("/tests 1"), AllOf(FailsWith("06201051", "TIMEOUT EXPIRED"), FailsWith("0620100a")));
    EXPECT_THAT(run("/tests 12"), AllOf(FailsWith("0620C084"), FailsWith("0620C019")));
}

// A request on the controller's line that the controller did not make, after every command of a run.
class RaidchkOnASharedLine : public Raidchk {
protected:
    // Writing 1 to this doorbell port hands a command to the controller, and the stray interrupt
    // follows 100 microseconds later. The check looks at the state after a run, so it must also
    // clear what it counted.
    RunResult sweep(
        const std::string& arguments, const std::function<void()>& check = [] {}) {
        return interrupt_after_every_write(
            arguments, Dac960::io_base + 0x40, 0x01, 100 * sim::microsecond,
            [&] { controller.foreign_interrupt(); }, check);
    }

    // Each block of the range was read, and then it starts over.
    void expect_read(uint32_t blocks) {
        // Block numbers are different and start at 0, so a count of N with a highest block of N -
        // 1 proves that none was skipped. This holds only for ranges that begin at block 0.
        EXPECT_EQ(disk.reads.size(), blocks);
        EXPECT_EQ(disk.reads.rbegin()->first, blocks - 1);
        // Without clearing, blocks read in one run would hide those missed in the next.
        disk.reads.clear();
        disk.written.clear();
    }
};

// Each address asked costs a pause; two of them show the asking of a device and of none.
TEST_F(RaidchkOnASharedLine, SensesWhatAQuietLineShows) {
    controller.channels = 1;
    controller.targets = 2;
    EXPECT_THAT(sweep("/tests 0", [&] { EXPECT_EQ(drive.record("DAC_Number_of_Devices"), "0x1"); }),
                Passes());
}

TEST_F(RaidchkOnASharedLine, GivesTheVerdictOfAQuietLine) {
    sample_package();
    self_sense();
    EXPECT_THAT(sweep(""), Passes());
    // Diagnostic 21h fails on channel 1 only. Stray interrupts must not turn a real failure into a
    // pass either.
    controller.failing_diagnostics = {{0x21, 1}};
    disk.revision = "A105";
    EXPECT_THAT(sweep("/tests 3,15"), AllOf(FailsWith("06203070"), FailsWith("0620F01c")));
}

// Every read of the disk test has the same command identifier.
TEST_F(RaidchkOnASharedLine, ReadsEveryBlockAndBlamesNoGoodDrive) {
    disk_package(0, 0, 999);
    EXPECT_THAT(sweep("/tests 5", [&] { expect_read(1000); }), Passes());
    disk_package(1, 0, 199);
    EXPECT_THAT(sweep("/tests 5",
                      [&] {
                          // Must come before expect_read, which clears the record of written
                          // blocks.
                          EXPECT_EQ(disk.written.size(), 200u);
                          expect_read(200);
                      }),
                Passes());
}

TEST_F(RaidchkOnASharedLine, FailsADoorbellThatDoesNotTellTheTruth) {
    controller.doorbell_silent = true;
    const sim::Time start = pc.clock.now();
    EXPECT_THAT(run("/tests 1"), AllOf(FailsWith("06201051", "complete = 0"), FailsWith("0620100a")));
    EXPECT_LT(pc.clock.now() - start, 160 * sim::second);
    controller.doorbell_silent = false;
    controller.doorbell_stuck = true;
    // The port is d041h here, next to the d040h reported for a jammed mailbox, so the message
    // tells the two faults apart.
    EXPECT_THAT(run("/tests 1"), FailsWith("0620107a", "stuck LDB bits 1 at d041"));
}

// Each step asks many addresses; a controller that has stopped answering is not asked again in that step.
TEST_F(Raidchk, WaitsForADeadControllerOnceAStep) {
    package(controller_keys + std::string("BLINK_CHANNEL = 1\n"));
    controller.unanswered_opcodes = {0x04};
    const sim::Time start = pc.clock.now();
    const RunResult result = run("/tests 0,24,1");
    EXPECT_THAT(result, AllOf(FailsWith("06200051"), Prints("Test 0: FAILED\n"), FailsWith("06218051"),
                              FailsWith("06218078"), Prints("Test 1: PASSED\n")));
    // Tests 0 and 24 may each wait out one timeout of up to 160 seconds. Test 1 does not depend on
    // the silent opcode and adds no wait.
    EXPECT_LT(pc.clock.now() - start, 2 * 160 * sim::second);
    // A self-sense that failed must leave no device count for later tests to rely on.
    EXPECT_EQ(drive.record("DAC_Number_of_Devices"), std::nullopt);
}

// The controller stops answering at one command of the run, at each in turn. No test waits for more than
// that command and, in diagnostic mode, the leave command after it.
TEST_F(Raidchk, NoTestWaitsTwiceForAControllerThatDies) {
    controller.channels = 1;
    controller.targets = 3;
    disk_package(0, 0, 127, "BLINK_CHANNEL = 1\n");
    const std::string arguments = "/tests 0,3,5,14,23,24";
    const uint16_t doorbell = Dac960::io_base + 0x40;
    int commands = 0;
    // Counts the commands of an undisturbed run, which gives the number of points at which the
    // controller can die.
    pc.ports.on_write = [&](uint16_t port, uint32_t value) { commands += port == doorbell && value == 1; };
    EXPECT_THAT(run(arguments), AllOf(Prints("Test 23: PASSED"), FailsWith("06218078")));

    allow_change("RAID");
    pc.time_limit = 3600 * sim::second;
    std::vector<sim::Time> ends;
    // Notes the time of each verdict, so that the difference between neighbours is the duration of
    // one test.
    pc.console.on_output = [&](std::string_view text) {
        if (text.starts_with("Test ")) ends.push_back(pc.clock.now());
    };
    for (int dying = 1; dying <= commands; ++dying) {
        SCOPED_TRACE(format("the controller dies at command %d of %d", dying, commands));
        controller.unanswered_opcodes.clear();
        // Each round gets its own countdown inside the lambda, hence mutable. Port and value are
        // compared first, so only doorbell rings count down, and from the chosen ring on the
        // listed opcodes get no answer.
        pc.ports.on_write = [&, left = dying](uint16_t port, uint32_t value) mutable {
            if (port == doorbell && value == 1 && --left == 0)
                controller.unanswered_opcodes = {0x04, 0x05, 0x07, 0x1C, 0x20, 0x31, 0x32};
        };
        ends = {pc.clock.now()};
        EXPECT_THAT(run(arguments), Prints("Test 24: FAILED"));
        // The start time and the verdicts of six tests. This is an ASSERT because the differences
        // below mean something only when no verdict is missing.
        ASSERT_EQ(ends.size(), 7u);
        for (size_t test = 1; test < ends.size(); ++test)
            EXPECT_LT(ends[test] - ends[test - 1], 320 * sim::second);
    }
    // Both callbacks refer to local variables of this body, while the simulated PC outlives it, so
    // they are taken off before the body ends.
    pc.ports.on_write = nullptr;
    pc.console.on_output = nullptr;
}

TEST_F(Raidchk, FailsADiagnosticOrItsModeSwitch) {
    package(controller_keys + std::string("DAC_Cache_Ram_Size = 4\n"));
    controller.failing_diagnostics = {{0x00, 0}, {0x31, 1}};
    EXPECT_THAT(run("/tests 6"), AllOf(FailsWith("06206083"), FailsWith("06206023"), FailsWith("06206013")));
    // A failed diagnostic returns its own number with 100h added, 131h in place of 31h.
    EXPECT_THAT(run("/tests 20"), FailsWith("06214021", "EXPECTED STATUS = 31 \nACTUAL STATUS = 131 \n"));
    controller.forced_status = {{Dac960::enter_diag_mode, 1}};
    EXPECT_THAT(run("/tests 10"), FailsWith("0620A00c"));
    // Assigning the whole table also drops the refusal of the enter command, so the test gets as
    // far as leaving.
    controller.forced_status = {{Dac960::leave_diag_mode, 1}};
    allow_change("RAID diagnostic mode");
    EXPECT_THAT(run("/tests 10"), FailsWith("0620A00d"));
}

TEST_F(Raidchk, WritesOnlyInsideTheRange) {
    EXPECT_THAT(run_disk_test(1, 100, 228, "Data_Pattern = 0x112233"), Passes());
    // Both ends count: 228 - 100 + 1 = 129.
    EXPECT_EQ(disk.written.size(), 129u);
    EXPECT_EQ(disk.written.begin()->first, 100u);
    // The pattern is three bytes long and runs on across block borders. With 512-byte blocks the
    // range holds 66048 bytes, exactly 22016 patterns, so it ends in 33h. A pattern begun anew in
    // each block would end in 22h, as 512 leaves a remainder of 2.
    EXPECT_THAT(std::vector(disk.written[228].end() - 4, disk.written[228].end()),
                testing::ElementsAre(0x33, 0x11, 0x22, 0x33));
    EXPECT_EQ(controller.resets, 1);

    disk.written.clear();
    // The fixed seed makes the data repeatable, which the exact byte checked below depends on.
    EXPECT_THAT(run_disk_test(2, 900, 930, "SEED = 1"), Passes());
    ASSERT_FALSE(disk.written.empty());
    // The first block may lie above 900, since this type need not write every block, but the last
    // block of the range must be among those written.
    EXPECT_GE(disk.written.begin()->first, 900u);
    EXPECT_EQ(disk.written.rbegin()->first, 930u);
    EXPECT_EQ(disk.written[930][0], 0x29);
}

TEST_F(Raidchk, FailsABadRangeOrABadDisk) {
    // The drive's last block is 3E7h, or 999, so an end of 1000 is one too far.
    EXPECT_THAT(run_disk_test(1, 0, 1000),
                AllOf(FailsWith("0620504a", "LBA is 3e7 Hex"), FailsWith("06205048")));
    EXPECT_THAT(run_disk_test(1, 11, 10), FailsWith("0620504a"));
    EXPECT_THAT(run_disk_test(3, 0, 10), FailsWith("06205055"));
    EXPECT_THAT(run_disk_test(1, 0, 10, "dac_test_drives = 13"), FailsWith("06205052"));
    // Two drives are announced, but the package describes only the first.
    EXPECT_THAT(run_disk_test(1, 0, 10, "dac_test_drives = 2"), FailsWith("06205044"));
    EXPECT_TRUE(disk.written.empty());

    // The bad block is the last of both ranges, so a comparison that stopped one block early would
    // miss it.
    disk.corrupting_block = 70;
    EXPECT_THAT(run_disk_test(1, 0, 70), FailsWith("06205064"));
    EXPECT_THAT(run_disk_test(2, 60, 70), FailsWith("06205064"));
    disk.unreadable_block = 999;
    // Sense key 3 means a medium error.
    EXPECT_THAT(run_disk_test(0, 900, 999), FailsWith("0620505a", "Request Sense Data = 70 0 3 0  \n"));
    disk.write_protected = true;
    EXPECT_THAT(run_disk_test(1, 0, 10), FailsWith("06205063", "Failed Write\\Read DATA Test Drive 12"));
}

TEST_F(Raidchk, BlinksAChannelUntilTheOperatorDecides) {
    package(controller_keys + std::string("BLINK_CHANNEL = 1\n"));
    EXPECT_THAT(run("/tests 24"), FailsWith("06218078"));
    disk.spinning = true;
    // The first answer asks for another round and the second accepts, which is why block 0 has
    // been read twice below.
    pc.console.answers = {"r", "Y"};
    EXPECT_THAT(run("/tests 24"), Passes());
    // The last read starts at block 187 and covers 64 blocks, so it ends at 250.
    EXPECT_EQ(disk.reads.rbegin()->first, 187u + 63);
    EXPECT_EQ(disk.reads[0], 2);
    pc.console.answers = {"n"};
    EXPECT_THAT(run("/tests 24"), FailsWith("06218085"));
}

TEST_F(Raidchk, CtrlBreakLeavesTheControllerIdle) {
    const auto break_after = [&](sim::Time time, const char* arguments) {
        pc.clock.after(time, [&] { pc.console.press_ctrl_break(); });
        EXPECT_THAT(run(arguments), AllOf(ExitsWith(2), Prints("is Complete **\n"))) << arguments;
    };
    // Inside the second channel's diagnostic, which outlasts the first pause of the clean-up.
    controller.diagnostic_time = 30 * sim::second;
    // Each diagnostic lasts 30 seconds, so at 40 seconds the first is over and the second has
    // about 20 to go. The count of two below shows that none was started afterwards.
    break_after(40 * sim::second, "/tests 14");
    EXPECT_EQ(controller.diagnostics_run.size(), 2u);

    pc.ports.on_write = [&](uint16_t port, uint32_t value) {
        // Presses the keys while the mailbox is being filled, at the write of its byte 1 and
        // before the doorbell is rung.
        if (port == Dac960::io_base + 1 && value == 0x0A) pc.console.press_ctrl_break();
    };
    EXPECT_THAT(run("/tests 0"), ExitsWith(2));
    pc.console.press_ctrl_break_after("LBA addr.");
    EXPECT_THAT(run_disk_test(0, 0, 999), AllOf(ExitsWith(2), Prints("Controller Reset")));
}

TEST_F(Raidchk, CtrlBreakAtAnyPrintLeavesDiagnosticMode) {
    // With a diagnostic that fails, the prints of the error report are among the places where the
    // run is broken off.
    controller.failing_diagnostics = {{0x20, 1}};
    EXPECT_THAT(break_at_every_print("/tests 14"), FailsWith("0620E01b"));
}

// With BREAK=ON, DOS looks for Ctrl-Break in its vector functions too, before it carries them out.
TEST_F(Raidchk, CtrlBreakWhileDosHandlesTheVectorLeavesAllAsFound) {
    pc.dos.break_on = true;
    for (const uint16_t mask : {0xFFFC, 0xFBF8}) {
        // Entering and leaving each write the line's mask three times, around the changes of the vector.
        for (int write = 1; write <= 6; ++write) {
            // Set anew in each round, and before the hook is installed, so every run starts from
            // the same mask.
            pc.pic.mask = mask;
            pc.ports.on_write = [&, left = write](uint16_t port, uint32_t) mutable {
                if (port == 0xA1 && --left == 0) pc.console.press_ctrl_break();
            };
            EXPECT_THAT(run("/tests 10"), ExitsWith(2)) << write;
        }
    }
}

TEST_F(Raidchk, CleanUpSaysWhenTheControllerStaysInDiagnosticMode) {
    allow_change("RAID diagnostic mode");
    // The clean-up's own leave command is refused, so it must print the error and not claim to be
    // complete.
    controller.forced_status[Dac960::leave_diag_mode] = 1;
    pc.console.press_ctrl_break_after(".");
    EXPECT_THAT(run("/tests 10"), AllOf(ExitsWith(2), Prints("= 0620A024"), Not(Prints("is Complete"))));
    // Now the clean-up's command gets no answer at all, which is reported differently from a
    // refusal.
    controller.unanswered_opcodes = {0x32};
    pc.console.press_ctrl_break_after(".");
    EXPECT_THAT(run("/tests 10"), AllOf(ExitsWith(2), Prints("FAILURE DURING Clean_up (local) \n")));
}

}  // namespace

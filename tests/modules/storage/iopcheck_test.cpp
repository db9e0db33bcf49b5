#include <set>

#include "sim/devices/x470.h"
#include "tests/support/fixture.h"

namespace {

using sim::mib;
using sim::Qdm;

// Short ranges, in place of those that self-sense records.
constexpr char small_ranges[] =
    "QDM_DRAM_SIZE = 4\nQDM_DRAM_START_ADDR = 0x800\nQDM_DRAM_END_ADDR = 0x3000\n"
    "QDM_SRAM_SIZE = 8\nQDM_SRAM_START_ADDR = 0x3C0\nQDM_SRAM_END_ADDR = 0x440\n"
    "QDM_PARITY_END_ADDRESS = 8\n";

class Iopcheck : public ProgramTest {
protected:
    Iopcheck() : ProgramTest("iopcheck") { parameters(); }

    void parameters(const std::string& further_lines = "") { package(small_ranges + further_lines); }

    // After a first run of tests 11 and 10 that may have been cut short, and a power cycle: the next run
    // verifies what a carry-over file describes, or writes anew where there is none. Then the board is as
    // before that first run: no file, and status bit 0 clear.
    void next_run_passes_after_a_first_run() {
        const bool sram_carried = drive.has("sramdata.tmp"), dram_carried = drive.has("dramdata.tmp");
        pc.power_cycle();
        EXPECT_THAT(run("/tests 11,10"),
                    AllOf(Passes(), Prints(dram_carried ? "Verifying QDM DRAM" : "Writing to QDM DRAM"),
                          Prints(sram_carried ? "Verifying Pattern" : "Writing Pattern")));
        EXPECT_NE(drive.has("sramdata.tmp"), sram_carried);
        EXPECT_NE(drive.has("dramdata.tmp"), dram_carried);
        std::filesystem::remove(drive.path_of("sramdata.tmp"));
        std::filesystem::remove(drive.path_of("dramdata.tmp"));
        pc.power_cycle();
    }

    sim::X470& x470 = pc.get<sim::X470>();
    Qdm& module = pc.get<Qdm>();
};

TEST_F(Iopcheck, PassesAGoodModuleAfterSelfSense) {
    sample_package();
    const auto sram = module.sram;
    EXPECT_THAT(run("/tests 0"), Passes());
    EXPECT_EQ(drive.record("QDM_DRAM_END_ADDR", "display.cfg"), "400000h");
    EXPECT_THAT(run("/v"), AllOf(Passes(), Not(Prints("SKIPPED")), Prints("Actual X470 Revision = 03h\n"),
                                 Prints("Class Code: 0604\nDevice Number: 0E  Bus Number: 00\n"),
                                 Prints("Battery Status: Charge Complete.\n")));
    EXPECT_EQ(module.sram, sram);
    EXPECT_EQ(module.port, 1);
}

TEST_F(Iopcheck, SamplePackageOverwritesNoMoreThanSelfSense) {
    sample_package();
    run("/tests 0");
    drive.write("selfsens.cfg", drive.read("selfsens.cfg") + "QDM_DRAM_END_ADDR = 0x2000\r\n");
    std::ranges::fill(module.dram, 0x21);
    EXPECT_THAT(run(), Passes());
    constexpr size_t parity_range = 0x100;
    EXPECT_EQ(size_t(std::count(module.dram.begin() + parity_range, module.dram.end(), 0x21)),
              module.dram.size() - parity_range);
    EXPECT_THAT(run("/tests 2,16"), Passes());
}

TEST_F(Iopcheck, SizesTheMemories) {
    parameters("QDM_CHECKSUM_END_ADDR = 4");
    for (const auto& [dram, sram, repeats] :
         {std::tuple{8, 32, true}, {16, 8, false}, {32, 1, true}, {64, 16, true}}) {
        pc.power_cycle();
        module.dram.assign(dram * mib, 0);
        module.sram.assign(sram * 256, 0);
        module.sram_repeats = repeats;
        EXPECT_THAT(run("/tests 0"), Passes());
        EXPECT_EQ(drive.record("QDM_DRAM_SIZE", "display.cfg"), sim::format("%d MEG", dram));
        EXPECT_EQ(drive.record("QDM_SRAM_SIZE", "display.cfg"), sim::format("%dK", sram));
    }
    EXPECT_EQ(drive.record("QDM_FLASH_CHECKSUM"), "0x2A");
}

TEST_F(Iopcheck, SramSizingIsNotFooledByBytesThatEqualItsProbe) {
    parameters("QDM_SRAM_END_ADDR = 0x3C4");
    // The first value tried comes from the time of day; here it is the same in every run.
    constexpr uint32_t bios_ticks = 0x46C;
    std::optional<uint8_t> probe;
    pc.ports.on_write = [&](uint16_t port, uint32_t) {
        if (port == 0x70) pc.memory.write32(bios_ticks, 1000);
        if (!probe && module.sram[0xFF] != 0) probe = module.sram[0xFF];
    };
    std::ranges::fill(module.sram, 0);
    EXPECT_THAT(run("/tests 4"), Passes());
    std::ranges::fill(module.sram, probe.value());
    EXPECT_THAT(run("/tests 4"), Passes());
}

TEST_F(Iopcheck, FindsBadMemoryAndKeepsTheContentsUnderPatterns) {
    module.dram_stuck = {0x2FFC, 0x0400};
    std::ranges::fill(module.dram, 0x21);
    EXPECT_THAT(run("/tests 3"), FailsWith("08E03008",
                                           "\n*** ERROR IOPCHECK 4.01\n"
                                           "QDM DRAM Memory Access Error at location 2FFCh\n"
                                           "Expected: A5A5A5A5h,  Actual: A5A5A1A5h\n"));
    EXPECT_EQ(size_t(std::ranges::count(module.dram, 0x21)), module.dram.size());
    parameters("qdm_memory_pattern_00 = 0x12345078\nqdm_memory_pattern_02 = 0x400");
    EXPECT_THAT(run("/tests 3"), Passes());
    module.dram_stuck = {0x2FFC, 0x1000};
    EXPECT_THAT(run("/tests 2"), FailsWith("08E02008", "D0002FFCh\nExpected: 2FFFD003h,  Actual: 2FFFC003h"));

    module.sram_stuck = {0x400, 0x08};
    EXPECT_THAT(run("/tests 4"), FailsWith("08E04008", "400h\nExpected: 00000078h,  Actual: 00000070h"));
    module.sram.resize(1024);
    EXPECT_THAT(run("/tests 4"), FailsWith("08E0400E", "Expected: 0008h,  Actual: 0004h"));
}

TEST_F(Iopcheck, FindsAChangedFlash) {
    run("/tests 0");
    module.flash.back() ^= 1;
    EXPECT_THAT(run("/tests 5"), FailsWith("08E05009", "from 0000h to 100000h ... \nCalculated FLASH"));
}

TEST_F(Iopcheck, RefusesMissingParametersAndRangesThatReachTheHost) {
    parameters("QDM_DRAM_START_ADDR = 0x30000400\nQDM_DRAM_END_ADDR = 0x30000800");
    EXPECT_THAT(run("/tests 2"), FailsWith("08E02001", "'QDM_DRAM_START_ADDR'"));
    parameters("QDM_DRAM_END_ADDR = 0x30000000");
    EXPECT_THAT(run("/tests 2"), FailsWith("08E02001", "'QDM_DRAM_END_ADDR'"));
    package("");
    EXPECT_THAT(run("/tests 16"), FailsWith("08E10001", "'QDM_DRAM_SIZE'"));
    EXPECT_THAT(run("/tests 17"), FailsWith("08EFF001", "Test number out of range."));
}

TEST_F(Iopcheck, MemoriesSurviveAPowerCycleOnlyWithAGoodBattery) {
    for (const bool flat : {false, true}) {
        module.battery_flat = flat;
        pc.power_cycle();
        EXPECT_THAT(run("/tests 11,10"), AllOf(Passes(), Prints("Writing Pattern")));
        EXPECT_EQ(drive.read("dramdata.tmp"), "FFFF\n");
        pc.power_cycle();
        const RunResult result = run("/tests 11,10");
        if (flat) {
            EXPECT_THAT(result, AllOf(FailsWith("08E0B008", "Battery DRAM"), FailsWith("08E0A008", "SRAM")));
        } else {
            EXPECT_THAT(result, AllOf(Passes(), Prints("Verifying Pattern"), Prints("Verifying QDM DRAM")));
        }
        EXPECT_FALSE(drive.has("sramdata.tmp") || drive.has("dramdata.tmp"));
    }
}

TEST_F(Iopcheck, HandlesLeftOverAndUnusableCarryOverFiles) {
    drive.write("sramdata.tmp", "5A\n");
    EXPECT_THAT(run("/tests 10 /sfirst"), AllOf(Passes(), Prints("Writing Pattern")));
    drive.write("sramdata.tmp", "5");
    EXPECT_THAT(run("/tests 10 /sfirst"), AllOf(Passes(), Prints("Writing Pattern")));
    // The tests above have set bit 0 of the status register.
    EXPECT_THAT(run("/tests 11"), Prints("Test 11: FAILED"));
    std::filesystem::remove(drive.path_of("sramdata.tmp"));
    std::filesystem::create_directory(drive.path_of("sramdata.tmp"));
    EXPECT_THAT(run("/tests 10"), AllOf(FailsWith("08E0A010", "c:\\sramdata.tmp"), Not(Prints("Writing"))));
}

// A carry-over that is not its hex digits and a line end was cut in its write, or is not one of ours: it
// describes no memory. Its test reports the file and removes it, and the next run writes anew. The memories
// hold nothing that a first run wrote.
TEST_F(Iopcheck, TakesACarryOverOnlyWhenWhole) {
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"cut after its first digit", "5"},
        {"without its line end", "5A"},
        {"without its line end, four digits", "FFFF"},
        {"a line end alone", "\n"},
        {"more after the line end", "5A\n\n"},
        {"a letter that is no digit", "5G\n"},
        {"a sign", "+5\n"},
        {"a zero byte", {"5\0\n", 3}},
    };
    for (const auto& [file, test] : {std::pair{"sramdata.tmp", 10}, {"dramdata.tmp", 11}}) {
        const std::string tests = sim::format("/tests %d", test);
        for (const auto& [damage, contents] : damaged) {
            SCOPED_TRACE(sim::format("%s: %s", file, damage));
            pc.power_cycle();
            drive.write(file, contents);
            EXPECT_THAT(run(tests),
                        AllOf(FailsWith(sim::format("08E%02X010", test), std::string("c:\\") + file),
                              Not(Prints("Verifying")), Not(Prints("Writing"))));
            EXPECT_FALSE(drive.has(file));
            pc.power_cycle();
            EXPECT_THAT(run(tests), AllOf(Passes(), Prints("Writing")));
            std::filesystem::remove(drive.path_of(file));
        }
    }
}

// Files of the user's with names like those of the carry-overs, or the name that DOS is about to make up for
// the file that becomes one, are there as they were after a first and a second run, and after a first run
// that fails on the memory. No other file is left.
TEST_F(Iopcheck, LeavesTheUsersFilesBesideTheCarryOversAlone) {
    std::vector<std::string> users = {"SRAMDATA.TM~", "DRAMDATA.TM~", "SRAMDATA", "DRAMDATA.TMQ",
                                      "REPLACE.NEW"};
    const auto add_users_file = [&](const std::string& name) {
        users.push_back(name);
        drive.write(name, "the user's " + name);
    };
    const auto files_on_drive = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(drive.folder()))
            names.insert(entry.path().filename());
        return names;
    };
    std::set<std::string> found = files_on_drive();
    for (std::string name : std::exchange(users, {})) add_users_file(name);
    pc.firmware.serve_interrupt(0x21, [&](sim::Call& call) {
        if (call.ah == 0x5A)
            add_users_file(sim::format("%08X", pc.memory.read32(sim::SystemBios::tick_count)));
        return false;
    });

    EXPECT_THAT(run("/tests 11,10"), AllOf(Passes(), Prints("Writing Pattern")));
    pc.power_cycle();
    EXPECT_THAT(run("/tests 11,10"), AllOf(Passes(), Prints("Verifying Pattern")));
    module.sram_stuck = {0x400, 0xFF};
    pc.power_cycle();
    EXPECT_THAT(run("/tests 10"), FailsWith("08E0A008", "SRAM Memory Access Error at location 400h"));

    EXPECT_EQ(users.size(), 8);
    for (const std::string& name : users) EXPECT_EQ(drive.read(name), "the user's " + name);
    found.insert(users.begin(), users.end());
    EXPECT_EQ(files_on_drive(), found);
}

TEST_F(Iopcheck, FindsBadAndDeadParity) {
    module.bad_parity_offset = 0x1230;
    EXPECT_THAT(run("/tests 16"), FailsWith("08E10014", "\nEVEN Parity Error Detected at location 1230h"));
    x470.checks_parity = false;
    EXPECT_THAT(run("/tests 15"), FailsWith("08E0F013", "Generate ODD Parity Error at location 00h"));
    module.battery = Qdm::no_battery;
    EXPECT_THAT(run("/tests 8"), FailsWith("08E0800C", "Battery Absent."));
    EXPECT_THAT(run("/tests 0,8,15,16"),
                AllOf(Passes(), Prints("Test 8: SKIPPED\nTest 15: SKIPPED\nTest 16: SKIPPED\n")));
}

TEST_F(Iopcheck, FailsABadProcessorAndRestoresItsRegisters) {
    parameters("x470_rev_allowed_00 = 2");
    EXPECT_THAT(run("/tests 1"), FailsWith("08E01004", "Actual Rev: 3h"));
    x470.self_test_code = 5;
    EXPECT_THAT(run("/tests 7"), FailsWith("08E07007", "Code: 5h"));
    x470.self_test_time = 60 * sim::second;
    EXPECT_THAT(run("/tests 7"), FailsWith("08E07007", "Code: 0h"));

    x470.stuck_low = {{0x1780, 0x08}, {0x137C, 0x40}};
    EXPECT_THAT(run("/tests 12"), FailsWith("08E0C011",
                                            "APIC ID register at offset 1780h\n"
                                            "Expected: 0000000Fh,  Actual: 00000007h"));
    EXPECT_THAT(run("/tests 13"), FailsWith("08E0D011", "Outbound Post Tail Pointer"));
    x470.atu.writable[0xA3] = 0x7F;
    EXPECT_THAT(run("/tests 12"), FailsWith("08E0C011", "Secondary 84 DAC"));
    module.port_stuck_low = 0x02;
    EXPECT_THAT(run("/tests 9"), FailsWith("08E0900B", "Expected: 02h,  Actual: 04h"));
    EXPECT_EQ(module.port, 1);
}

TEST_F(Iopcheck, ReportsMissingHardwareOnlyInTheTestsThatNeedIt) {
    module.fitted = false;
    EXPECT_THAT(run("/tests 1,6,7,12,13"), Passes());
    EXPECT_THAT(run("/tests 9"), FailsWith("08E0900F"));
    EXPECT_THAT(run("/tests 0,2,15"), AllOf(Passes(), Prints("Test 2: SKIPPED\nTest 15: SKIPPED\n")));

    module.fitted = true;
    x470.bridge.present = x470.atu.present = false;
    EXPECT_THAT(run("/tests 6"), Passes());
    EXPECT_THAT(run("/tests 12,13"),
                AllOf(FailsWith("08E0C005"), FailsWith("08E0D005"), Not(Prints("Error Accessing"))));
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    EXPECT_THAT(run("/tests 1-5,7-16"), Not(Prints("PASSED")));
    pc.pci_bios.present = false;
    EXPECT_THAT(run("/tests 6"), FailsWith("08E0600A"));
}

// Behind a window that did not open, or from a module that does not answer, every read gives all ones. Only
// the tests that never use what failed may pass. Self-sense fails and drops what it cannot run; without it
// each of those tests fails by itself.
TEST_F(Iopcheck, AllOnesFromAShutWindowOrADeadModulePassNoTest) {
    parameters("QDM_FLASH_CHECKSUM = 0\nQDM_CHECKSUM_START_ADDR = 0\nQDM_CHECKSUM_END_ADDR = 0x100");
    constexpr uint8_t command = 0x04, memory_enable = 0x02, inbound_translate_top = 0x47, rom_base = 0x30;
    const auto atu_bits = x470.atu.writable;
    const auto writable = [&](uint8_t offset, uint8_t taken) {
        return [=, this](bool on) { x470.atu.writable[offset] = on ? taken : atu_bits[offset]; };
    };
    // Tests that need only configuration space, those that need no module, and those that self-sense drops.
    const std::set<int> configuration_only = {1, 6, 7}, without_module = {1, 6, 7, 12, 13},
                        module_tests = {2, 3, 4, 5, 8, 9, 15, 16};
    struct Fault {
        std::function<void(bool)> set;
        int error;
        std::string text;
        std::set<int> passing, dropped;
    };
    const Fault faults[] = {
        {[&](bool on) { x470.window_base_stuck_low = on ? 0x80000000 : 0; }, 6,
         "x470 register: 10\nExpected: C0000000h,  Actual: 40000000h", configuration_only},
        {[&](bool on) { x470.window_base_stuck_low = on ? UINT32_MAX : 0; }, 6,
         "x470 register: 10\nExpected: C0000000h,  Actual: 00h", configuration_only},
        {writable(command, atu_bits[command] & ~memory_enable), 6,
         "x470 register: C0001210\nExpected: C0000000h,  Actual: FFFFFFFFh", configuration_only},
        {writable(inbound_translate_top, 0x0F), 6,
         "x470 register: C0001244\nExpected: C0000000h,  Actual: 00h", without_module},
        {[&](bool on) { x470.stuck_low[0x1520] = on ? 0x80000000 : 0; }, 6,
         "x470 register: C0001520\nExpected: D0000000h,  Actual: 50000000h", configuration_only},
        {[&](bool on) { module.answers = !on; }, 15, "QDM NOT Detected Error!", without_module, module_tests},
    };
    for (const auto& [set, error, text, passing, dropped] : faults) {
        SCOPED_TRACE(text);
        pc.power_cycle();
        set(true);
        for (const bool self_sense : {true, false}) {
            const RunResult result = run(self_sense ? "/tests 0-16" : "/tests 1-16");
            EXPECT_THAT(result, AllOf(Prints(text), Prints(self_sense ? "Test 0: FAILED\n" : "Test 1:")));
            for (int test = 1; test <= 16; ++test) {
                SCOPED_TRACE(sim::format("test %d", test));
                if (passing.contains(test)) {
                    EXPECT_THAT(result, Prints(sim::format("Test %d: PASSED\n", test)));
                } else if (self_sense && dropped.contains(test)) {
                    EXPECT_THAT(result, Prints(sim::format("Test %d: SKIPPED\n", test)));
                } else {
                    EXPECT_THAT(result, AllOf(Prints(sim::format("Test %d: FAILED\n", test)),
                                              Prints(sim::format("= 08E%02X%03X\n", test, error))));
                }
            }
        }
        EXPECT_FALSE(drive.record("QDM_DRAM_SIZE"));
        set(false);
    }

    // The flash has a window of its own.
    writable(rom_base, 0)(true);
    EXPECT_THAT(run("/tests 0,5"),
                AllOf(Prints("Test 0: FAILED\n"),
                      FailsWith("08E05006", "30\nExpected: FEF00001h,  Actual: FEF00000h")));
}

// Wherever a first run is broken off, what it leaves is either no carry-over file or one that the memory
// answers to: the run after the next power cycle passes the good module, and leaves no file but its own.
TEST_F(Iopcheck, ABrokenOffRunLeavesNoCarryOverFileThatLies) {
    parameters("QDM_SRAM_START_ADDR = 0x3F0\nQDM_SRAM_END_ADDR = 0x408");
    EXPECT_THAT(break_at_every_print("/tests 11,10", [&] { next_run_passes_after_a_first_run(); }), Passes());
}

// The same where DOS ends the run: a critical error answered Abort at any of its disk calls.
TEST_F(Iopcheck, AnAbortedRunLeavesNoCarryOverFileThatLies) {
    parameters("QDM_SRAM_START_ADDR = 0x3F0\nQDM_SRAM_END_ADDR = 0x408");
    EXPECT_THAT(abort_at_every_disk_call("/tests 11,10", [&] { next_run_passes_after_a_first_run(); }),
                Passes());
}

// With BREAK=ON, a Ctrl-Break at the DOS call right after the file that is to become the carry-over is made,
// or at the rename that would give it the carry-over's name: cleanup removes that file, and the next run
// writes anew.
TEST_F(Iopcheck, CleanupRemovesACarryOverThatIsNotNamedYet) {
    constexpr uint8_t dos_create_unique = 0x5A, dos_rename = 0x56;
    const auto files_on_drive = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(drive.folder()))
            names.insert(entry.path().filename());
        return names;
    };
    bool armed = false, at_rename = false, made = false;
    pc.firmware.serve_interrupt(0x21, [&](sim::Call& call) {
        if (armed && (at_rename ? call.ah == dos_rename : made)) {
            pc.console.press_ctrl_break();
            armed = false;
        }
        made = call.ah == dos_create_unique;
        return false;
    });
    pc.dos.break_checking = true;
    const std::set<std::string> found = files_on_drive();
    for (const auto& [test, file] : {std::pair{"/tests 10", "sramdata.tmp"}, {"/tests 11", "dramdata.tmp"}}) {
        for (const bool rename : {false, true}) {
            SCOPED_TRACE(sim::format("%s, %s", file, rename ? "at the rename" : "after the file is made"));
            armed = true;
            at_rename = rename;
            EXPECT_THAT(run(test), ExitsWith(2));
            EXPECT_FALSE(armed);
            EXPECT_EQ(files_on_drive(), found);
            pc.power_cycle();
            EXPECT_THAT(run(test), AllOf(Passes(), Prints("Writing")));
            EXPECT_EQ(drive.read(file).back(), '\n');
            std::filesystem::remove(drive.path_of(file));
        }
    }
}

TEST_F(Iopcheck, CtrlBreakRestoresRegistersAndMemory) {
    const auto sram = module.sram;
    pc.console.press_ctrl_break_after("Pattern A5A5h at QDM SRAM location 03C4h");
    EXPECT_THAT(run("/tests 4"), ExitsWith(2));
    EXPECT_EQ(module.sram, sram);
    EXPECT_THAT(break_at_every_print("/tests 8,15,16"), Passes());
    x470.self_test_time = 60 * sim::second;
    pc.clock.after(sim::second, [&] { pc.console.press_ctrl_break(); });
    EXPECT_THAT(run("/tests 7"), ExitsWith(2));
}

}  // namespace

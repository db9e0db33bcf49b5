// hbcheck and hbcheck2, and through them the register, revision and sweep tests that others share.

#include "sim/devices/host_bridge.h"
#include "tests/modules/chipset/chipset_fixture.h"

namespace {

using sim::HostBridge;

// Fixture for both programs: the name is a constructor argument, so that the derived fixture gets
// the same bridge and helpers and changes only the program that is run.
class Hbcheck : public ChipsetTest {
protected:
    explicit Hbcheck(const char* program = "hbcheck") : ChipsetTest(program) {}

    HostBridge& bridge = pc.get<HostBridge>();
};

// hbcheck2 has fewer tests under other numbers. The sweep of the memory hole, for one, is test 6
// in hbcheck and test 5 here.
class Hbcheck2 : public Hbcheck {
protected:
    Hbcheck2() : Hbcheck("hbcheck2") {}
};

TEST_F(Hbcheck, PassesAGoodBridgeAndKeepsTheMemoryItProbes) {
    // The copy is taken before the run and compared after it, so the probing may write to this
    // megabyte as long as it puts back what was there.
    const auto memory_intact = fill_dram(HostBridge::hole_base, sim::mib);
    sample_package();
    // These hooks fire in the middle of the run, at the moment the text is printed. They catch the
    // cache still being on while memory is probed, which the state after the run could not show.
    for (const char* probing : {"read-write attribute", "F00000H"})
        pc.console.when_printed(probing, [&] { EXPECT_FALSE(pc.cache.enabled); });
    EXPECT_THAT(
        run("/V"),
        AllOf(Passes(), Prints("Testing K7312 controller number 00H\n"),
              Prints("Testing K7312 read-only attribute.\nTesting K7312 read-write attribute.\n"),
              Prints("Class Code: 0600\nDevice Number: 00  Bus Number: 00\n\n"), Prints("Test 5: PASSED"),
              Prints(std::string(40, ' ') + "\rTesting Memory at location FF0000H\n"),
              Prints("Test 7: PASSED")));
    EXPECT_TRUE(memory_intact());
    EXPECT_EQ(shown("Number of K7312s:"), "1");
    EXPECT_EQ(shown("Memory Bank 0:"), "Size = 16 MB,  Type = EDO");
    EXPECT_EQ(shown("DRAM_INTEGRITY_TYPE"), "2");
}

TEST_F(Hbcheck2, HasItsOwnNamesAndTestNumbers) {
    sample_package();
    EXPECT_THAT(run(), AllOf(Passes(), Prints("Q73JN revision # = 2\n"), Prints("FF0000H\nTest 5: PASSED")));
    EXPECT_EQ(shown("Q73JN Revision:"), "2");
    EXPECT_EQ(shown("DRAM_INTEGRITY_TYPE:"), "3");
    EXPECT_EQ(drive.record("BANK_0_TYPE"), "SDRAM");

    // Revision 4 stays in place for the runs below. Test 1 therefore fails in the list 1,6 too,
    // yet that run ends with exit code 0.
    bridge.config[HostBridge::revision_register] = 4;
    EXPECT_THAT(run("/tests 1"), FailsWith("06101001", "Invalid q73jn revision level of 0004.\n"));
    EXPECT_THAT(run("/tests 7"), FailsWith("061FF001", "*** ERROR HBCHECK2\nTest number out of range.\n"));
    EXPECT_THAT(run("/tests 1,6"), ExitsWith(0));
    // Self-sense cannot read the revision now. The display must not show a 0 that was never read.
    fail_pci_call(read_dword, bridge, HostBridge::revision_register);
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    EXPECT_NE(shown("Q73JN Revision:"), "0");
    // 8 MB is less than the 16 MB that the hole test needs, as the hole itself begins at F00000H,
    // 15 MB.
    pc.set_memory_size(8 * sim::mib);
    EXPECT_THAT(run("/tests 5"), FailsWith("06105001", "minimum memory size of 16MB.\n"));
}

TEST_F(Hbcheck, JudgesTheRevisionByBothLists) {
    // The bridge has revision 2. FFFFH in the allowed list lets it pass. A list ends at the first
    // missing number: with 00 and 02 given but not 01, the entry that allows 2 is never reached. A
    // revision in both lists is an error of its own, even when it is 7 and the chip has 2.
    const std::pair<const char*, testing::Matcher<RunResult>> cases[] = {
        {"", Passes()},
        {"revision_allowed_00 = 2\nrevision_not_allowed_00 = 1", Passes()},
        {"revision_allowed_00 = 0xFFFF", Passes()},
        {"revision_allowed_00 = 1\nrevision_allowed_02 = 2",
         FailsWith("06101001", "revision level of 0002.")},
        {"revision_not_allowed_00 = 1\nrevision_not_allowed_01 = 2", FailsWith("06101001")},
        {"revision_allowed_00 = 7\nrevision_not_allowed_00 = 7",
         FailsWith("06101002", "for revision level 0007\n")},
    };
    for (const auto& [lines, verdict] : cases) {
        package(lines);
        EXPECT_THAT(run("/tests 1"), verdict) << lines;
    }
}

TEST_F(Hbcheck, ReportsEveryBadRegisterAndPutsAllOfThemBack) {
    // Three kinds of fault: a wrong fixed value, a fixed byte that takes writes, and a bit that
    // takes none. Registers are compared as dwords, so byte 0BH shows as the top byte of 08H, and
    // 0EH as the FF in 00FF0000H. At 90H the missing bit 3 turns 1BH into 13H.
    bridge.config[0x0B] = 0x07;
    bridge.writable[0x0E] = 0xFF;
    bridge.writable[0x90] &= ~0x08;
    const std::string name = "Incorrect value read from K7312 register.\nRegister Name: ";
    // The text is matched to the letter: the second heading has no blank after HBCHECK where the
    // first and third have one, and offset 90 has no H. A tidier string here would no longer
    // match.
    EXPECT_THAT(
        run("/tests 2").output,
        testing::StartsWith("*** ERROR HBCHECK \n" + name +
                            "Class Code and Device ID\nRegister Offset: 08H\n"
                            "Expected: 06000000H\nReceived: 07000000H\nStandard Error Code = 06102001\n"
                            "*** ERROR HBCHECK\n" +
                            name +
                            "Header Type\nRegister Offset: 0CH\n"
                            "Expected: 00000000H\nReceived: 00FF0000H\nStandard Error Code = 06102001\n"
                            "*** ERROR HBCHECK \n" +
                            name +
                            "Error Command\nRegister Offset: 90\n"
                            "Expected: 0000001BH\nReceived: 00000013H\nStandard Error Code = 06102002\n"));
}

TEST_F(Hbcheck, NamesTheBlocksThatIgnoreTheirAttributes) {
    // Each nibble governs 16 KB from D000H:0000H, and bit 1 of it allows writes. 0020H is in
    // nibble 1, offset 4000H, where a write gets through; 2000H is in nibble 3, offset C000H,
    // where none does. Both must be reported in one run.
    bridge.attributes_stuck_on = 0x0020;
    bridge.attributes_stuck_off = 0x2000;
    EXPECT_THAT(run("/tests 3"),
                FailsWith("06103002",
                          "*** ERROR HBCHECK \nSuccessful memory write to protected area.\n"
                          "Segment: D000H  Offset: 4000H\nStandard Error Code = 06103002\n"
                          "*** ERROR HBCHECK \nUnsuccessful memory write to non-protected area.\n"
                          "Segment: D000H  Offset: C000H\nStandard Error Code = 06103006\nTest 3"));
}

TEST_F(Hbcheck, SweepsEveryBusButSparesAStorageControllersUpperRegisters) {
    // The card sits at device 31 of bus 2, so a sweep that stops short of the last device or stays
    // on bus 0 would miss it.
    auto& card = pc.add<sim::PciFunction>(sim::PciAddress{2, 31}, 0x1234, 0x5678);
    // Class 01H marks a storage controller. The failing register at 50H goes unnoticed because the
    // sweep does not read that far on such a card.
    card.config[0x0B] = 0x01;
    fail_pci_call(read_dword, card, 0x50);
    EXPECT_THAT(run("/tests 4 /V"),
                AllOf(Passes(), Prints("Vendor ID: 1234 Device ID: 5678\nClass Code: 0100\n")));
    // As a network card it is read in full, so the same fault is met. It is fatal: test 1, next in
    // the list, does not run.
    card.config[0x0B] = 0x02;
    EXPECT_THAT(run("/tests 4,1"),
                AllOf(FailsWith("06104003",
                                "*** ERROR HBCHECK \nBIOS error reading device 0x1F on bus 0x2\n"
                                "INT 0x1A, AH=0xB1, AL=0x0A failed.\nExpected: AH = 0x00, Carry flag = 0\n"
                                "Received: AH = 0x87, Carry flag = 01\n"),
                      Prints("Test 4: FAILED"), Not(Prints("Test 1")), ExitsWith(0xFF)));
}

TEST_F(Hbcheck, SlowSpeedTestNeedsTheCacheToPayAndLeavesItAsFound) {
    // Test 3 turns the cache off for its probing, and here it finds it off. Test 5 must still get
    // a difference in speed to measure, though the cache was off when the run began.
    pc.cache.enabled = false;
    EXPECT_THAT(run("/tests 3,5"), Passes());
    // Slowing down by this factor is too little for test 5 to accept.
    bridge.deturbo_slowdown = 0.75;
    EXPECT_THAT(run("/tests 5"), FailsWith("06105002", "*** ERROR HBCHECK \nSlow speed emulation failed.\n"));
}

TEST_F(Hbcheck, DropsTheTestsThatASmallOldMachineCannotRun) {
    // One MB short of the 16 that the hole test needs, and a processor without a time stamp
    // counter for test 5. Asked for directly, test 5 fails; after self-sense in the same list,
    // both are skipped and the run passes.
    pc.set_memory_size(15 * sim::mib);
    pc.cpu_features = 0;
    EXPECT_THAT(run("/tests 5"), FailsWith("06105001", "Time Stamp Counter not detected.\n"));
    EXPECT_THAT(run("/tests 0,5,6"), AllOf(Passes(), Prints("Test 5: SKIPPED"), Prints("Test 6: SKIPPED")));
}

TEST_F(Hbcheck, FindsALeakingHoleAndDeadMemoryBehindIt) {
    const auto memory_intact = fill_dram(HostBridge::hole_base, sim::mib);
    // Only one byte leaks, 3FFFH above the F20000H that is reported. The check has to reach the
    // end of the block to find it.
    bridge.leaking_address = 0xF23FFF;
    EXPECT_THAT(run("/tests 6"),
                FailsWith("06106006",
                          "F20000H\n*** ERROR HBCHECK\nSuccessful memory write to protected area.\n"
                          "Linear DRAM address: F20000H\n"));
    EXPECT_TRUE(memory_intact());
    // With no handler for reads or writes the 16 KB at F10000H are dead. The contents are compared
    // before this, while that memory can still be read.
    pc.memory.map(0xF10000, 16 * sim::kib, nullptr, nullptr);
    EXPECT_THAT(run("/tests 6"),
                FailsWith("06106007", "non-protected area.\nLinear DRAM address: F10000H\n"));
}

TEST_F(Hbcheck, FailsTheTestsThatGetNoBuffers) {
    // Only a request for exactly this size is refused: 16 KB is 400H paragraphs and 1 KB is 40H.
    // Other DOS allocations go on as usual, so the program itself still loads and runs.
    refuse_dos_blocks_of(16 * sim::kib);
    refuse_dos_blocks_of(sim::kib);
    EXPECT_THAT(run("/tests 3,5,6"),
                AllOf(FailsWith("06103001", "Memory allocation error.\n"),
                      FailsWith("06105001", "Memory Allocation Error.\n"), FailsWith("06106002")));
}

TEST_F(Hbcheck, DecodesSingleSidedBanksAndNoticesEachChange) {
    // Boundaries add up in units of 8 MB. Bank 0 ends at 2, bank 1 is empty, and bank 2 ends at 6:
    // (6 - 2) * 8 = 32 MB. With 4 further down it is (4 - 2) * 8 = 16 MB.
    bridge.set(HostBridge::row_boundary_register + 4, 4, 0x06060606);
    // Two bits for each row: row 4 has bits 8 and 9, which are 10 in FEF5H, read as BEDO, and 00
    // in FCF5H, read as FAST PAGE. Row 5 stays at 11 in both, as the bank has one side only.
    bridge.set(HostBridge::row_type_register, 2, 0xFEF5);
    run("/tests 0");
    EXPECT_EQ(shown("Memory Bank 2:"), "Size = 32 MB,  Type = BEDO");
    EXPECT_EQ(drive.record("BANK_1_SIZE"), std::nullopt);
    EXPECT_THAT(run("/tests 7"), Passes());

    // From here the bridge drifts from the record step by step: first the integrity type, then the
    // type of bank 2, then its size. Earlier changes stay in force.
    bridge.config[HostBridge::configuration_register] = 0x10;
    EXPECT_THAT(run("/tests 7"), FailsWith("06107007", "Expected Type: 2;  Actual Type: 1 \n"));
    bridge.set(HostBridge::row_type_register, 2, 0xFCF5);
    EXPECT_THAT(run("/tests 7"),
                FailsWith("06107006", "Cfg Parameter: BANK_2_TYPE\nExpected: BEDO \nActual: FAST PAGE \n"));
    bridge.set(HostBridge::row_boundary_register + 4, 4, 0x04040404);
    EXPECT_THAT(run("/tests 7"),
                FailsWith("06107002", "Cfg Paramter: BANK_2_SIZE\nExpected: 32 MB\nActual: 16 MB\n"));
}

TEST_F(Hbcheck, TakesTheBanksFromThePackage) {
    package("BANK_0_SIZE = 16");
    EXPECT_THAT(run("/tests 7"), FailsWith("06107001", "Configuration parameter BANK_0_TYPE not found.\n"));
    package("BANK_0_SIZE = 16\nBANK_0_TYPE = \"don't care\"\nDRAM_INTEGRITY_TYPE = 4");
    // The type is not compared when it is "don't care", and an integrity type of 4 passes as well
    // although self-sense finds 2 on this bridge.
    EXPECT_THAT(run("/tests 7"), Passes());
}

TEST_F(Hbcheck, APciBiosFailureIsSilentOnlyInSelfSense) {
    // A fixed register that is as it was needs no second write.
    fail_pci_call(write_dword, bridge, 0x00);
    // The pattern would match a failed write followed by another report, as a vain attempt to put
    // the register back would give.
    EXPECT_THAT(run("/tests 2"), Not(Prints("06102004\n*** ERROR")));
    // A failed write costs test 2 alone, and test 1 still runs. With no PCI BIOS at all, below,
    // the program ends with FFH.
    fail_pci_call(write_dword, bridge, HostBridge::configuration_register);
    EXPECT_THAT(run("/tests 2,1"),
                AllOf(FailsWith("06102004", "writing to device 0x0 on bus 0x0\n"), Prints("Test 1: PASSED")));
    pc.pci_bios.present = false;
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    EXPECT_EQ(shown("K7312:"), "Not found; K7312 tests disabled");
    EXPECT_THAT(run("/tests 2"), AllOf(FailsWith("06102005", "PCI BIOS not detected.\n"), ExitsWith(0xFF)));
}

TEST_F(Hbcheck, AFatalReadLeavesNoRegisterChanged) {
    fail_pci_call(read_dword, bridge, 0x90);
    EXPECT_THAT(run("/tests 5"), FailsWith("06105003"));
}

TEST_F(Hbcheck, CtrlBreakPutsBackExactlyWhatIsChanged) {
    const auto memory_intact = fill_dram(HostBridge::hole_base, sim::mib);
    // The break is armed before the run and strikes once its text is printed. Each text below
    // picks a moment with something else changed, and exit code 2 shows that the run was broken
    // off there.
    const auto break_after = [&](const char* text, const char* arguments) {
        pc.console.press_ctrl_break_after(text);
        EXPECT_THAT(run(arguments), ExitsWith(2)) << text;
    };
    break_after("Test 3: PASSED", "/tests 3,2 /V");
    break_after("read-write attribute", "/tests 3 /V");
    break_after("F30000H", "/tests 6");
    // Bit 3 of 70H no longer takes a write, so test 2 has a mismatch to report and the break falls
    // inside that report, with registers still changed.
    bridge.writable[0x70] &= ~0x08;
    break_after("Multi-Transaction", "/tests 2");
    fail_pci_call(write_dword, bridge, HostBridge::dram_hole_register);
    // The break is armed only once 06106004 has been printed, so it waits for the next BIOS error
    // text after that code instead of striking at an earlier one.
    pc.console.when_printed("06106004", [&] { pc.console.press_ctrl_break_after("BIOS error"); });
    EXPECT_THAT(run("/tests 6"), ExitsWith(2));
    EXPECT_TRUE(memory_intact());
}

}  // namespace

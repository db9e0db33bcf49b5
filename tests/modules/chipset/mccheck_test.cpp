/*
 * Checks mccheck on two simulated KMC memory controllers: their number, registers, attributes,
 * revision, bank sizes, address lines and a large memory buffer. Tests break a chip, the XMS
 * driver, DOS or the PCI BIOS, then match the codes. Since the program moves memory about by
 * opening a gap, several tests also fill DRAM first and compare it at the end, or look at the
 * address decoding in mid-run.
 */
#include "sim/devices/kmc.h"
#include "sim/devices/kpb.h"
#include "sim/devices/paged_window.h"
#include "tests/modules/chipset/chipset_fixture.h"

namespace {

using sim::Kmc;
using sim::mib;

class Mccheck : public ChipsetTest {
protected:
    Mccheck() : ChipsetTest("mccheck") { package("number_of_controllers = 2"); }

    // Paged accesses to that dword of DRAM find a fixed value instead.
    void stick_dword(uint32_t address, uint32_t value) {
        // This dword of DRAM is given up to return the fixed value, and paged accesses to the
        // chosen address are sent here.
        constexpr uint32_t elsewhere = 15 * mib;
        pc.memory.map(
            elsewhere, 4, [=](uint32_t, int) { return value; }, nullptr);
        // The controller decodes first, so its gaps and stuck address lines still count, and the
        // result is then redirected. A second call replaces this function, and the dword stuck
        // before reads normally again.
        pc.get<sim::PagedWindow>().decode = [=, this](uint64_t physical) {
            const auto decoded = kmc.decode(physical);
            return decoded == address ? elsewhere : decoded;
        };
    }

    Kmc& kmc = pc.get<Kmc>();
    Kmc& second_kmc = pc.get<Kmc>(1);
};

TEST_F(Mccheck, PassesGoodControllersOfEitherStepping) {
    const auto memory_intact = fill_dram(2 * mib, 14 * mib);
    // One controller keeps its identity and the other gets the second one, so a single run covers
    // both.
    second_kmc.move_identity();
    sample_package();
    EXPECT_THAT(
        run("/V"),
        AllOf(Passes(), Prints("Testing KMC controller number 15H\n"),
              Prints("KPB = 1\n    Frame Buffer Range Reg = FD000803\n    Mid Gap Range Register = 000000F0\n"
                     "    Hi  Gap Start Address  = 00000FE0\n    Hi  Gap End   Address  = 00000FEB\n"),
              Prints("Testing address line 35 at address 800000000\n"),
              Prints("XMS buffer of size 15663104 bytes starting at address 0x110000 allocated\n"),
              Prints("\rTesting 256KB cache memory buffer at address 0x00000008 00110000\r"),
              Prints("Test 7: PASSED")));
    EXPECT_TRUE(memory_intact());
    EXPECT_EQ(drive.record("number_of_controllers"), "2");
    EXPECT_EQ(shown("KMC1_BANK1_SIZE:"), "Size = 4 MB");
}

TEST_F(Mccheck, EveryTestFirstCountsTheControllersOfAllBuses) {
    // A third controller makes the count 3 against the 2 in the package. The code carries the
    // number of the test asked for, 3 here and 6 below, though the check is the same.
    pc.add<Kmc>(3, 1);
    EXPECT_THAT(
        run("/tests 3"),
        FailsWith("05803001", "\"number_of_controllers\" = 2\nDetected number of KMC controllers = 3\n"));
    package("");
    EXPECT_THAT(run("/tests 6"),
                FailsWith("05806001", "error.\nCould not find parameter \"number_of_controllers\"\n"));
    // Zero expected and zero found agree, but a machine without a controller must still fail.
    for (const int index : {0, 1, 2}) pc.get<Kmc>(index).present = false;
    package("number_of_controllers = 0");
    EXPECT_THAT(run("/tests 0,4"), FailsWith("05804006", "No KMC devices detected"));
    EXPECT_EQ(shown("KMC:"), "Not found; KMC tests disabled");
}

TEST_F(Mccheck, ChecksRegistersWithTheMemoryGapOff) {
    // The register at 78H is compared as a dword. Bit 7 of byte 79H is its bit 15, the gap enable,
    // and is clear in the expected 0FFF7EF0H. Bit 0 of 7AH is its bit 16, so the bit that will not
    // set gives 0FFE7EF0H.
    kmc.config[0x79] |= 0x80;
    kmc.writable[0x7A] &= ~0x01;
    second_kmc.move_identity();
    // The ID keeps its value but all 32 bits now take writes, which a fixed register must not
    // allow. It comes after the change of identity, so that it keeps the new ID.
    second_kmc.define(0x04, 4, second_kmc.get(0x04), UINT32_MAX);
    EXPECT_THAT(
        run("/tests 1"),
        AllOf(FailsWith("05801002",
                        "Memory Gap Range\nRegister Offset: 78\nExpected: 0FFF7EF0H\nReceived: 0FFE7EF0H\n"),
              Prints("KMC Vendor and Device ID\nRegister Offset: 04H\n")));
    pc.console.press_ctrl_break_after("Memory Gap Range");
    EXPECT_THAT(run("/tests 1"), ExitsWith(2));
}

TEST_F(Mccheck, TellsWhichAttributeAControllerIgnores) {
    pc.get<sim::Kpb>().set(sim::Kpb::attribute_register, 2, 0x1111);
    EXPECT_THAT(run("/tests 2"), Passes());
    allow_change("unclaimed writes");
    // Bit 9 lies in the third nibble, and at 4000H for each nibble that is offset 8000H. Bit 1,
    // stuck on below, lies in the first, offset 0000H.
    second_kmc.attributes_stuck_off = 0x0200;
    EXPECT_THAT(run("/tests 2"), FailsWith("05802007",
                                           "Unable to perform memory write to non-protected area.\n"
                                           "Segment: D000H  Offset: 8000H\n"));
    kmc.attributes_stuck_on = 0x0002;
    EXPECT_THAT(run("/tests 2"), FailsWith("05802006", "Segment: D000H  Offset: 0000H\n"));
    pc.console.press_ctrl_break_after("protected area");
    EXPECT_THAT(run("/tests 2"), ExitsWith(2));
}

TEST_F(Mccheck, ReportsAWrongNumberRevisionAndBank) {
    // Self-sense runs while the controllers are still good; the changes to package and registers
    // come after it.
    run("/tests 0");
    package("number_of_controllers = 2\nrevision_not_allowed_00 = 9");
    second_kmc.set(Kmc::base_address_register, 2, 0x3000);
    second_kmc.config[Kmc::revision_register] = 9;
    // Limits add up in units of 4 MB. The rows before end at 2, so 102H leaves 100H units, which
    // is 1024 MB.
    second_kmc.set(Kmc::row_limit_register + 14, 2, 0x102);
    EXPECT_THAT(
        run("/tests 3,6,7"),
        AllOf(FailsWith("05803002", "Base Address: 03\nController Number: 01\nDevice Number: 15\n"),
              FailsWith("05806002", "Invalid KMC revision level of 0009.\n"),
              FailsWith("05807001", "KMC1_BANK3_SIZE\nCfg Parameter Size: 0 MEG\nActual Size: 1024 MEG\n")));
}

TEST_F(Mccheck, StopsAtTheFirstBrokenAddressLine) {
    // Four bytes, 0 to 3, at the spot where the stuck lines will send the accesses. Read as a
    // dword they are 03020100H.
    const auto memory_intact = fill_dram(3 * mib, 4);
    kmc.address_lines_stuck_low = uint64_t{3} << 33;
    EXPECT_THAT(run("/tests 4"),
                AllOf(FailsWith("05804008",
                                "*** ERROR MCCHECK \nCannot access address line 33\n"
                                "Expected data at address 0x00000002 00300000  = 0x00000021\n"
                                "Actual   data at address 0x00000002 00300000  = 0xFFFFFFFF\n"),
                      FailsWith("05804009",
                                "= 0xFFFFFFDE\nActual   data at address 0x00000002 00300000  = 0x03020100\n"),
                      Not(Prints("line 34"))));
    EXPECT_TRUE(memory_intact());
}

TEST_F(Mccheck, BufferTestNamesThePhysicalAddressOfAMismatch) {
    // The fixed value equals the pattern for this dword, so the ascending pass finds nothing
    // wrong. The descending one expects the complement, FFCEFFEFH, and does. The address reported,
    // 510010H, is the one put on the bus, 400000H above the place in DRAM.
    stick_dword(0x110010, 0x310010);
    EXPECT_THAT(run("/tests 5"),
                FailsWith("05805009",
                          "a descending memory comparison\nData mismatch at address 0x00000000 00510010\n"
                          "Expected data = 0xFFCEFFEF\nActual   data = 0x00310010\n"));
    // Last dword of a 256 KB piece: 110000H + 40000H - 4 = 14FFFCH. A 0 fits no pattern there, so
    // the ascending pass already fails.
    stick_dword(0x14FFFC, 0);
    EXPECT_THAT(run("/tests 5"),
                FailsWith("05805008",
                          "an ascending memory comparison\nData mismatch at address 0x00000000 0054FFFC\n"));
}

TEST_F(Mccheck, BorrowsTheFirstMegabyteForLinesBelowAHighBuffer) {
    // A driver whose block lies at 5.9 MiB, across the edge of a large page.
    pc.xms.pool_start = 0x5F0000;
    kmc.address_lines_stuck_low = 1 << 24;
    const auto memory_intact = fill_dram(mib, 4 * mib);
    EXPECT_THAT(run("/tests 5"), AllOf(Prints("0x00000000 00500000\r"), Prints("0x00000000 00DF0000\r"),
                                       FailsWith("05805008", "mismatch at address 0x00000000 015F0000\n")));
    EXPECT_TRUE(memory_intact());
}

TEST_F(Mccheck, CopesWithEveryShortageOfHighMemoryAndHoldsNoBlock) {
    // From 110000H this leaves 30000H bytes, 192 KB, where the test needs 256 KB. Self-sense
    // foresees that and skips the test.
    pc.xms.pool_end = 0x140000;
    EXPECT_THAT(run("/tests 5"), FailsWith("05805021", "in high memory of size 262144 bytes\n"));
    EXPECT_THAT(run("/tests 0,5"), AllOf(Passes(), Prints("Test 5: SKIPPED")));
    EXPECT_EQ(shown("Warning:"), "Not enough XMS memory to run some KMC tests");
    // Failures are set by XMS function number: 09H allocates a block, and 0DH, used further down,
    // unlocks it.
    pc.xms.failures[0x09] = 0xA1;
    EXPECT_THAT(run("/tests 5"), FailsWith("05805020", "error code of 0xA1\n"));

    // Without a driver the program takes all memory from 1 MB up itself: 15360 KB is 15728640
    // bytes.
    pc.xms.installed = false;
    EXPECT_THAT(run("/tests 0 /V"),
                Prints("size = 15360 KB\nBuffer of size 15728640 bytes starting at address 0x100000"));
    // A controller that stays busy must end in an error and not in an endless wait.
    pc.keyboard_controller.stuck_busy = true;
    EXPECT_THAT(run("/tests 5"), FailsWith("05805021"));
}

TEST_F(Mccheck, GivesTheXmsBlockBackWhenDosHasNoRoomForPageTables) {
    // By now the XMS block is held, so this failure has to give it back before the test ends.
    refuse_dos_blocks_of(8 * sim::kib);
    EXPECT_THAT(run("/tests 5"), FailsWith("05805007", "of size 0x2000 bytes for Page Tables.\n"));
    // The unlock is made to fail next, so XMS cannot be left as it was found, and the fixture is
    // told to accept that.
    allow_change("XMS");
    pc.xms.failures[0x0D] = 0xAA;
    EXPECT_THAT(run("/tests 5"),
                FailsWith("05805022", "release attempt failed with an error code of 0xAA\n"));
}

TEST_F(Mccheck, LeavesCacheAndXmsAsFoundInAnyOrderAndOnCtrlBreak) {
    EXPECT_THAT(run("/tests 2,4"), Passes());
    pc.console.press_ctrl_break_after("00510000");
    EXPECT_THAT(run("/tests 4,5"), ExitsWith(2));
}

TEST_F(Mccheck, AFailingPciBiosFailsTheTestWithoutAStrayWrite) {
    const auto memory_intact = fill_dram(mib, 15 * mib);
    fail_pci_call(read_dword, kmc, 0x88);
    // Runs at each piece of output. 1 MB decodes to itself only while no gap is open, so the
    // program has to close the gap before it prints, error reports included.
    pc.console.on_output = [&](std::string_view) {
        EXPECT_EQ(kmc.decode(mib), mib) << "DOS ran inside a gap";
    };
    EXPECT_THAT(run("/tests 1,4,5,3"),
                AllOf(FailsWith("05801003", "device 0x14 on bus 0x0\n"), FailsWith("05804003"),
                      FailsWith("05805003"), Prints("Test 3: PASSED")));
    EXPECT_TRUE(memory_intact());
}

TEST_F(Mccheck, AFailedReadBackPutsNothingIntoTheBitsOutsideTheMask) {
    constexpr uint8_t command_register = 0x4C;
    constexpr uint32_t tested_bits = 0x480;
    const uint32_t live_bits = kmc.get(command_register) & ~tested_bits;
    // Reads of the register work until the first write and fail from then on, so the program
    // cannot read back what it wrote.
    bool written = false;
    pc.pci_bios.fault = [&](const sim::Call& call) -> uint8_t {
        if (call.bx != kmc.address.location() || call.di != command_register) return 0;
        if (call.al == read_dword) return written ? sim::PciBios::bad_register : 0;
        written = true;
        // Holds for the write that restores the register too: a value left over from the failed
        // read would change bits outside the mask.
        EXPECT_EQ(call.ecx & ~tested_bits, live_bits);
        return 0;
    };
    EXPECT_THAT(run("/tests 1"), FailsWith("05801003"));
}

TEST_F(Mccheck, LeavesTheNmiOnWhereItsMaskCannotBeReadBack) {
    // The NMI mask is bit 7 of the CMOS index port. When it cannot be read, the program cannot
    // know how it was, and the test wants NMI left on, but not before the gap is closed.
    pc.cmos.index_write_only = true;
    pc.cmos.on_nmi_unmasked = [&] { EXPECT_EQ(kmc.decode(mib), mib) << "NMI on inside a gap"; };
    EXPECT_THAT(run("/tests 4"), Passes());
}

}  // namespace

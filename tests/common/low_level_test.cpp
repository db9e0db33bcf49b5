// Flat memory, the A20 gate, XMS, the PCI BIOS, the cache and the pattern routines.

#include "sim/devices/dma_controller.h"
#include "sim/devices/paged_window.h"
#include "tests/support/dosbox.h"
#include "tests/support/fixture.h"

namespace {

constexpr uint32_t area = 0x300000;

class LowLevel : public ProgramTest {
protected:
    LowLevel() : ProgramTest("memprobe") {}

    void stick_dword(uint32_t address, uint32_t value) {
        pc.memory.map(
            address, 4, [=](uint32_t, int) { return value; }, nullptr);
    }
};

TEST_F(LowLevel, ReadsWritesAndMovesOverlappingRanges) {
    EXPECT_THAT(run("/tests 1"), Prints("33221111 5544 77 44332211\n"));

    ASSERT_TRUE(run_in_dosbox(drive, {"memprobe"}, {"memprobe /tests 1,3 > out.txt"}));
    EXPECT_EQ(drive.read("out.txt"), "33221111 5544 77 44332211\r\nTest 1: PASSED\r\nTest 3: PASSED\r\n");
}

TEST_F(LowLevel, SwitchesTheGateEitherWayAndLeavesItAsFound) {
    for (const bool with_xms : {true, false}) {
        pc.xms.installed = with_xms;
        pc.memory.write8(area - sim::mib, 0);
        EXPECT_THAT(run("/tests 2"), Passes());
        EXPECT_EQ(pc.memory.read8(area - sim::mib), 0x11);
        EXPECT_EQ(pc.memory.read8(area), 0x22);
    }
    pc.keyboard_controller.stuck_busy = true;
    EXPECT_THAT(run("/tests 2"), Prints("FAILED"));
    pc.memory.set_a20(true);
    EXPECT_THAT(run("/tests 2"), Passes());
}

TEST_F(LowLevel, InvertedAddressLoopFindsAStuckDword) {
    EXPECT_THAT(run("/tests 3"), Passes());
    EXPECT_EQ(pc.memory.read32(area + 0xC), ~(area + 0xC));
    EXPECT_EQ(pc.memory.read32(area + 0x10), 0u);
    stick_dword(area + 8, 0x1234);
    EXPECT_THAT(run("/tests 3"), Prints("300008: 1234 for FFCFFFF7\n"));
}

TEST_F(LowLevel, PagedRoutinesGoThroughTheTablesToA36BitAddress) {
    constexpr uint32_t pointers = 0x400000, low_directory = 0x401000, high_directory = 0x402000,
                       large_page = 0x83;
    pc.memory.write32(pointers, low_directory | 1);
    pc.memory.write32(pointers + 8, high_directory | 1);
    pc.memory.write32(low_directory, large_page);
    pc.memory.write32(high_directory, 0x600000 | large_page);
    pc.memory.write32(high_directory + 4, 0x9);
    pc.add<sim::PagedWindow>(0x40000000, 2 * sim::mib).decode = [](uint64_t physical) {
        return physical - 0x900000000;
    };

    EXPECT_THAT(run("/tests 4"), Prints("CAFE 0\n"));
    EXPECT_EQ(pc.memory.read32(0x601000), 0xCAFEu);
    EXPECT_EQ(pc.memory.read32(0x600010), ~0x40000010u);
    stick_dword(0x600010, 0x40000010);
    EXPECT_THAT(run("/tests 4"), Prints("CAFE 2\n40000010: 40000010 for BFFFFFEF\n"));
    stick_dword(0x600020, 0);
    EXPECT_THAT(run("/tests 4"), Prints("CAFE 1\n40000020: 0 for 40000020\n"));
}

TEST_F(LowLevel, DmaTestTellsWhatTheChannelWrote) {
    auto& dma = pc.add<sim::DmaController>();
    EXPECT_THAT(run("/tests 5"), Prints("dma 0"));
    EXPECT_EQ(pc.memory.read16(0x2000FF), 0x00FF);
    dma.bus_value = 0x7F;
    EXPECT_THAT(run("/tests 5"), Prints("dma 2"));
    dma.writes_lost = true;
    EXPECT_THAT(run("/tests 5"), Prints("dma 1"));
    dma.dead = true;
    EXPECT_THAT(run("/tests 5"), Prints("dma 3"));
}

TEST_F(LowLevel, TakesTheLargestXmsBlockAndHoldsNothingAfterAFailure) {
    EXPECT_THAT(run("/tests 6"), AllOf(Passes(), Prints("0 110000 EF0000\n")));
    pc.xms.failures[0x0C] = 0xAD;
    EXPECT_THAT(run("/tests 6"), Prints("AD 0 "));
    pc.xms.installed = false;
    EXPECT_THAT(run("/tests 6"), Prints("1 0 0\n"));
}

TEST_F(LowLevel, ReachesPciConfigurationSpace) {
    pc.add<sim::PciFunction>(sim::PciAddress{0, 5, 0}, 0x1234, 0x5678);
    pc.add<sim::PciFunction>(sim::PciAddress{2, 3, 1}, 0x1234, 0x5678).define(0x40, 4, 0, UINT32_MAX);
    allow_change("PCI 02:03.1 register 40h");
    EXPECT_THAT(run("/tests 7"), Prints("1 2 0 0 219 33 4411 33224411 87 1\n"));
    pc.pci_bios.signature = 0;
    EXPECT_THAT(run("/tests 7"), Prints("0 0 1 "));
    pc.pci_bios.present = false;
    EXPECT_THAT(run("/tests 7"), Prints("0 0 1 0 none\n"));
}

TEST_F(LowLevel, TheBiosAreaIgnoresWrites) { EXPECT_THAT(run("/tests 11"), Passes()); }

TEST_F(LowLevel, FillsAndChecksPatterns) {
    EXPECT_THAT(run("/tests 8"), Prints("0026 1E27 D2F6 0985\n5E28 EA23 BD03 615C\n3 4 0\nADAD ADB5 0 7\n"));
}

TEST_F(LowLevel, MeasuresTheTimeStampCounterOverHalfTheTimersRange) {
    EXPECT_THAT(run("/tests 9"), Prints("1 1 7F\n"));
}

TEST_F(LowLevel, PutsTheCacheBackAtExitThroughEitherBiosFunction) {
    for (const uint16_t function : {0xDA02, 0xDA12, 0}) {
        pc.cache.function = function;
        pc.console.when_printed("disabled", [&] { EXPECT_EQ(pc.cache.enabled, function == 0); });
        EXPECT_THAT(run("/tests 10"), Passes());
    }
}

}  // namespace

// Virtual-8086 mode shows in the machine status word whatever the monitor; an expanded-memory manager also by
// its driver, which counts while its status function answers.
TEST_F(LowLevel, NoRoutineLeavesRealModeUnderAMemoryManager) {
    const auto refused =
        AllOf(ExitsWith(0xFF), Not(Prints(": PASSED")),
              Prints("A memory manager keeps this program from running: boot without one.\n"));
    pc.memory_manager.virtual_8086 = true;
    EXPECT_THAT(run("/tests 1"), refused) << "a monitor without expanded memory";
    pc.memory_manager.load();
    pc.memory_manager.virtual_8086 = false;
    EXPECT_THAT(run("/tests 1"), refused) << "a manager's driver";
    pc.memory_manager.status = 0x80;
    EXPECT_THAT(run("/tests 1"), Passes()) << "a manager that has failed, with the processor in real mode";
}

/*
 * Runs memcheck on a simulated PC whose memory can be made faulty page by page, and checks both
 * that it names the fault and that it puts memory back. The fixture writes a package that tests
 * the second megabyte, and tests replace it where they need other ranges. Hooks on a faulty page
 * record or forbid accesses. The XMS pool decides where the program's buffer lies, and so which
 * faults hit its saved copies instead of the memory under test. Contents are remembered before a
 * run and compared after it.
 */
#include <numeric>
#include <random>

#include "build_settings.h"
#include "sim/bios/pnp_bios.h"
#include "sim/devices/faulty_dram.h"
#include "tests/support/dosbox.h"
#include "tests/support/fixture.h"

namespace {

using sim::format;
using sim::kib;
using sim::mib;

constexpr uint32_t page = 4 * kib;
constexpr uint32_t base_end = sim::Memory::base_memory_end;
// 0x110010, which is 16 bytes into a buffer that starts at 0x110000, just above the high memory
// area.
constexpr uint32_t workspace = mib + 64 * kib + 16;
const std::string second_megabyte = "mem_start_00 = 0x100000\nmem_size_00 = 0x100000\n";

int occurrences(const RunResult& result, const std::string& text) {
    int count = 0;
    // Stepping by one character also counts matches that overlap.
    for (size_t at = 0; (at = result.output.find(text, at)) != std::string::npos; ++at) ++count;
    return count;
}

std::string mismatch(uint32_t address, uint32_t expected, uint32_t actual) {
    return format("Failure based at address 0x%08x\nExpected data = 0x%08x\nActual data   = 0x%08x\n",
                  address, expected, actual);
}

class Memcheck : public ProgramTest {
protected:
    Memcheck() : ProgramTest("memcheck") { package(second_megabyte); }

    RunResult run_test(int number) { return run(format("/tests %d", number)); }
    void extended_only(const std::string& lines = "") {
        package(second_megabyte + "test_base_memory = no\n" + lines);
    }
    // Rounds down to the page, so 0x101040 gives the page at 0x101000. Faults and hooks are set
    // through the returned reference.
    sim::FaultyDram& page_at(uint32_t address) {
        return pc.add<sim::FaultyDram>(address / page * page, page);
    }

    // Leaves the XMS driver just this much to give.
    void xms_pool(uint32_t start, uint32_t bytes) {
        pc.xms.pool_start = start, pc.xms.pool_end = start + bytes;
    }

    // A BIOS without cache control, whose CMOS tells of this much extended memory.
    void cmos_tells(uint16_t extended_kib) {
        pc.cache.function = 0;
        // The size is stored low byte first: 2432 KiB, or 980h, becomes 80h and 09h.
        pc.cmos.bytes[0x17] = extended_kib;
        pc.cmos.bytes[0x18] = extended_kib >> 8;
    }

    // Puts a character device at the head of the chain.
    void add_driver(const std::string& name, uint32_t address) {
        // The header of the NUL device, the first in DOS's chain, lies at offset 22h of the list
        // of lists.
        const uint32_t nul_device = sim::Dos::list_of_lists.linear() + 0x22;
        // The new header takes over the old link before NUL is pointed at it. In the other order
        // the rest of the chain would be lost.
        pc.memory.write32(address, pc.memory.read32(nul_device));
        // Bit 15 of the attribute word marks a character device.
        pc.memory.write16(address + 4, 0x8000);
        pc.memory.write_text(address + 10, name);
        // The link is a far pointer, so 0x90002 is stored as 9000:0002.
        pc.memory.write32(nul_device,
                          sim::FarAddress{uint16_t(address >> 4), uint16_t(address & 15)}.packed());
    }

    void add_ethernet_controller() {
        pc.add<sim::PciFunction>(sim::PciAddress{0, 6}, settings::chipset_vendor_id,
                                 settings::ethernet_device_id);
    }

    // What lies from `start` up to `end` now must still be there at expect_unchanged.
    void remember(uint32_t start, uint32_t end) {
        // Ranges are keyed by their start, so remembering the same start again replaces the
        // earlier bytes.
        remembered[start] = pc.memory.read_bytes(start, end - start);
    }
    void fill_and_remember(uint32_t start, uint32_t end) {
        // The start address seeds the generator. The bytes are the same on every run but differ
        // between ranges, so data restored to the wrong place shows.
        std::ranges::generate(pc.memory.cells().subspan(start, end - start), std::mt19937(start));
        remember(start, end);
    }
    void expect_unchanged() {
        for (const auto& [start, bytes] : remembered) {
            // Length of the part that still agrees. If the first changed byte is at index 5, the
            // message names start + 5.
            const size_t same =
                std::ranges::mismatch(bytes, pc.memory.cells().subspan(start)).in1 - bytes.begin();
            EXPECT_EQ(same, bytes.size()) << format("changed at %lXh", start + same);
        }
    }

    sim::PnpBios& pnp = pc.get<sim::PnpBios>();
    std::map<uint32_t, std::vector<uint8_t>> remembered;
};

class MemcheckGoodMemory : public Memcheck, public testing::WithParamInterface<int> {};

TEST_P(MemcheckGoodMemory, PassesAndIsUnchanged) {
    const int test = GetParam();
    pc.set_memory_size(3 * mib);
    // The program's buffer gets the third megabyte, clear of the second one, which is under test
    // and is compared afterwards.
    xms_pool(2 * mib, mib);
    package(second_megabyte + "report_ecc_errors = y");
    fill_and_remember(mib, 2 * mib);
    // All of base memory but the BIOS's clock and what DOS gives to the program.
    remember(0, sim::SystemBios::tick_count);
    // Skips the four bytes of the tick count, which go on changing, and stops at the program's own
    // segment, turned into a linear address by the factor 16.
    remember(sim::SystemBios::tick_count + 4, pc.dos.root_psp() * 16);
    fill_and_remember(0x50000, base_end);
    // The last page of base memory serves as a probe: a write there shows that base memory was
    // tested.
    sim::FaultyDram& watched = page_at(base_end - page);
    bool base_tested = false, cache_on = false;
    watched.on_write = [&](uint32_t, uint32_t) { base_tested = true; };
    // The cache is sampled when the extended range is announced, since its state after the run
    // would not show what the test used.
    pc.console.when_printed("0x00100000", [&] { cache_on = pc.cache.enabled; });

    EXPECT_THAT(run_test(test), Passes());
    expect_unchanged();
    // Test 7, for example, must touch base memory with the cache off, while test 14 must leave
    // base memory alone and have the cache on.
    EXPECT_EQ(base_tested, !std::set({1, 4, 5, 14, 15}).contains(test));
    EXPECT_EQ(cache_on, test >= 8 && test <= 15);
}

INSTANTIATE_TEST_SUITE_P(, MemcheckGoodMemory,
                         testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 17, 18, 21),
                         testing::PrintToStringParamName());

TEST_F(Memcheck, StaysInsideASizeFromTheCmosThatEndsInMidBlock) {
    cmos_tells(100);
    package("auto_configure = yes\nmem_start_00 = 5\ntest_base_memory = no");
    fill_and_remember(mib, mib + 64 * kib);
    // 100 KiB is one block of 64 KiB and 36 KiB of the next. This page, at 0x119000, is the first
    // beyond the end, and a write there means that the size was rounded up to a whole block.
    page_at(mib + 100 * kib).on_write = [](uint32_t address, uint32_t) { FAIL() << address; };
    xms_pool(mib + 512 * kib, 64 * kib);
    EXPECT_THAT(run("/tests 3,7,15,19 /v"), AllOf(Passes(), Prints("Autoconfiguring memory start and size")));
    expect_unchanged();
}

TEST_F(Memcheck, SelfSenseRecordsOnlyWholeMegabytesFromTheCmos) {
    // 2432 KiB is 2.375 MiB, of which 0x200000 is recorded.
    cmos_tells(2 * 1024 + 384);
    EXPECT_THAT(run("/tests 0,5"), Passes());
    EXPECT_EQ(drive.record("mem_size_00"), "0x200000");
}

TEST_F(Memcheck, EveryKernelNamesAStuckBit) {
    constexpr uint32_t cell = 0x101040;
    page_at(cell).stuck_at_one = {cell, 0x01};
    extended_only("random_seed = 0x8123");
    // The expected values show the patterns: test 3 stores each dword's own address, for example.
    // Test 7 reads the dword at cell - 3, off alignment, so the stuck bit 0 of the byte at cell
    // appears as bit 24, and 36h becomes 37h at the top.
    const std::pair<int, std::string> cases[] = {
        {2, mismatch(cell, 0, 1)},
        {3, mismatch(cell, cell, cell + 1)},
        {6, mismatch(cell, 0x10000, 0x10001)},
        {7, mismatch(cell - 3, 0x3692D81B, 0x3792D81B)},
        {15, mismatch(cell, 0xFEFEFEFE, 0xFEFEFEFF)},
        {17, mismatch(cell, 0, 1)},
        {19, mismatch(cell, 2, 3)},
        {21, mismatch(cell, 0xFFFFFFFE, 0xFFFFFFFF)},
    };
    for (const auto& [test, text] : cases)
        EXPECT_THAT(run_test(test), FailsWith(format("004%02X00F", test), text));
    // This kernel works in words and reports another code, 00C instead of 00F.
    EXPECT_THAT(run_test(12), FailsWith("0040C00C", "WORDs\nFailure based at address 0x00101040"));
    EXPECT_THAT(run_test(12), Prints("0040C00C\nRandom number seed = 0x8123\n"));

    page_at(cell).stuck_at_zero = {cell + 4, 0x01};
    EXPECT_THAT(run_test(18), Prints("*** ERROR MEMCHECK" + std::string(61, ' ') +
                                     "\nError while testing memory\nMemory accessed as DWORDs\n" +
                                     mismatch(cell + 4, 0xFFEFEFBB, 0xFFEFEFBA) +
                                     "Standard Error Code = 0041200F\nTest 18: FAILED"));
}

TEST_F(Memcheck, KernelsMakeEveryAccessOfTheirPatternsInOrder) {
    // The accesses to two dwords, a and b: "a" reads, "a=1" writes. The save and the restore come around
    // them.
    constexpr uint32_t a = 0x108040, b = a + 4;
    std::string seen;
    sim::FaultyDram& dram = page_at(a);
    const auto note = [&](uint32_t address, const std::string& suffix) {
        if (address == a || address == b) seen += (address == a ? "a" : "b") + suffix + " ";
    };
    dram.on_read = [&](uint32_t address) { note(address, ""); };
    dram.on_write = [&](uint32_t address, uint32_t value) { note(address, format("=%X", value)); };
    // In test 6 a single bit moves up one place with each pass. Dword a is number 2010h of the
    // range, 16 modulo 32, so it starts with bit 16 and ends on the 32nd pass with bit 15, the
    // 8000 in its second entry. In test 15 the order of the addresses turns round between passes:
    // a before b, then b before a.
    const std::pair<int, const char*> cases[] = {
        {2,
         "a=FFFFFFFF a a=0 a a=FFFFFFFF a a=FFFF0000 a a=FFFF a a=FF00FF00 a a=FF00FF a a=F0F0F0F0 a a=F0F0F0F a "
         "a=CCCCCCCC a a=33333333 a a=AAAAAAAA a a=55555555 a b=FFFFFFFF b "},
        {6, "a=40000000 b=80000000 a b a=80000000 b=1 a b a=1 b=2 a b "},
        {6, "a=8000 b=10000 a b a=0 "},
        {15,
         "a=FEFEFEFE b=FEFEFEFE a a=55555555 a b b=55555555 b b b=AAAAAAAA b a a=AAAAAAAA a "
         "a a=1010101 a b b=1010101 b b b=55555555 b a a=55555555 a "
         "a a=AAAAAAAA a b b=AAAAAAAA b b b=FEFEFEFE b a a=FEFEFEFE a "},
        {17,
         "a=0 b=0 a a=FFFFFFFF a a=0 a a=FFFFFFFF b b=FFFFFFFF b b=0 b b=FFFFFFFF "
         "a a=0 a=FFFFFFFF b b=0 b=FFFFFFFF b b=0 b=FFFFFFFF b=0 a a=0 a=FFFFFFFF a=0 "
         "b b=FFFFFFFF b=0 a a=FFFFFFFF a=0 "},
        {18, "b=FFEF7FBB a=FFEF7FBF a b "},
        {21,
         "a=7FFFFFFF b=FFFFFFFF a=0 b=0 a=7FFFFFFF b=FFFFFFFF a=0 b=0 a=7FFFFFFF b=FFFFFFFF a b "
         "b=1 a=0 b=FFFFFFFF a=FFFFFFFF b=1 a=0 b=FFFFFFFF a=FFFFFFFF b=1 a=0 b a b=2 "},
    };
    extended_only();
    for (const auto& [test, accesses] : cases) {
        // The hooks keep appending, so the accesses of the previous test must go first.
        seen.clear();
        // By the time the second block is announced, the kernel is done with a and b, and the rest
        // of the range need not be run.
        pc.console.press_ctrl_break_after("0x00110000");
        run_test(test);
        EXPECT_THAT(seen, HasSubstr(accesses)) << test;
    }
}

TEST_F(Memcheck, RandomTestsFollowTheirSeedAndCounts) {
    std::vector<uint32_t> written;
    page_at(mib).on_write = [&](uint32_t address, uint32_t value) {
        if (address == mib) written.push_back(value);
    };
    cmos_tells(1024);
    extended_only("random_seed = 1\nrandom_patterns = 256\npseudo_random_patterns = 1");
    EXPECT_THAT(run("/tests 7 /v"),
                AllOf(Passes(), Prints("seed = 0001\nThe first ten random numbers are:\n0x0029\n")));
    // The first two random numbers, 0029h and C823h, form the low and high words. The closing 0 is
    // the old content coming back.
    EXPECT_THAT(written, testing::ElementsAre(0xC8230029, 0));

    written.clear();
    // Test 12 takes its words from the ROM at F0000h. Offset 29h holds 5Ah followed by FFh, so the
    // word is FF5Ah, and its complement 00A5h is written next.
    pc.memory.cells()[0xF0029] = 0x5A;
    EXPECT_THAT(run("/tests 12 /v"),
                AllOf(Passes(), Prints("first 1 random numbers are:\noffset 0x0029   step value 0x0023\n")));
    EXPECT_THAT(written, testing::ElementsAre(0xFF5A, 0x00A5, 0));
}

// A word at offset FFFFh of the ROM segment would take its second byte from 100000h, the first
// byte under test, and so change while the test runs.
TEST_F(Memcheck, RomWordsNeverComeFromTheMemoryUnderTest) {
    // Looks for a seed whose first random number is FFFFh. The cast to 16 bits with sign makes
    // seeds from 8000h up count as negative in the generator's formula.
    uint32_t seed = 1;
    while (seed < 0x10000 && (int16_t(seed) * 0x343FDu + 0x269EC3) >> 16 != 0xFFFF) ++seed;
    extended_only(format("random_seed = %u\npseudo_random_patterns = 2", seed));
    EXPECT_THAT(run("/tests 12 /v"), AllOf(Passes(), Prints("offset 0xffff")));
}

TEST_F(Memcheck, CatchesShortedAddressLinesAndStopsAtAHundredErrors) {
    page_at(0x123000).shorted_lines = 0x300;
    const RunResult result = run_test(3);
    EXPECT_THAT(result, FailsWith("0040300F", mismatch(0x123000, 0x123000, 0x123200)));
    EXPECT_EQ(occurrences(result, "Standard Error Code"), 100);
    // The limit must end the test inside the faulty block, before a later one is announced.
    EXPECT_THAT(result, Not(Prints("0x00128000")));
}

TEST_F(Memcheck, TheMarchesCatchACouplingThatFixedPatternsMiss) {
    sim::FaultyDram& dram = page_at(0x102000);
    // A change of bit 0 at 0x102100 disturbs bit 0 at 0x102200. Test 2 finishes all patterns on
    // one dword before it goes on, so it rewrites the victim before reading it. The marches first
    // fill both, then change the lower one and read the higher: test 15 expects FEFEFEFE there and
    // finds FEFEFEFF.
    dram.aggressor = {0x102100, 0x01};
    dram.victim = {0x102200, 0x01};
    extended_only();
    EXPECT_THAT(run_test(2), Passes());
    EXPECT_THAT(run_test(17), FailsWith("0041100F", mismatch(0x102200, 0, 1)));
    EXPECT_THAT(run_test(15), FailsWith("0040F00F", mismatch(0x102200, 0xFEFEFEFE, 0xFEFEFEFF)));
}

TEST_F(Memcheck, TestsSingleDwordsOfEachRange) {
    pc.set_memory_size(16 * mib);
    package(
        "mem_start_00 = 0x100000\nmem_size_00 = 0x700000\nmem_start_01 = 0x880000\nmem_size_01 = 0x100000");
    cmos_tells(15 * 1024);
    // Bit 7 of the byte at offset 3 is bit 31 of the dword, so FFFFFFFF reads as 7FFFFFFF.
    page_at(0x200000).stuck_at_zero = {0x200003, 0x80};
    // This is the first dword of the second range. Bit 2 is stuck low, so test 5 misses the value
    // 4 and reads 0.
    page_at(0x880000).stuck_at_zero = {0x880000, 0x04};
    EXPECT_THAT(run_test(4), FailsWith("0040400F", mismatch(0x200000, 0xFFFFFFFF, 0x7FFFFFFF)));
    EXPECT_THAT(run_test(5), FailsWith("0040500F", mismatch(0x880000, 4, 0)));
}

TEST_F(Memcheck, ReportsAParityErrorInALaterBlockWithoutAnNmi) {
    page_at(0x148000).bad_parity = 0x148010;
    // Test 5 passes between the two failures because it does not reach the bad cell: it tests
    // single dwords, not whole blocks.
    EXPECT_THAT(run("/tests 3,5,15"),
                AllOf(FailsWith("00403006", "0x00148000\r*** ERROR"), Prints("Test 5: PASSED"),
                      FailsWith("0040F006", "A Parity Error occurred")));
}

TEST_F(Memcheck, CatchesDeadRefreshAndAByteThatFades) {
    // While the program waits, this looks through memory for its 256 bytes counting up from 0 and
    // clears one bit of the byte 37h. Where the buffer lies is not assumed, so the expected text
    // has just the last digit of the address.
    pc.clock.after(2 * sim::second, [&] {
        std::array<uint8_t, 256> sample;
        std::iota(sample.begin(), sample.end(), 0);
        std::ranges::search(pc.memory.cells(), sample)[0x37] = 0x17;
    });
    EXPECT_THAT(run_test(1), FailsWith("00401015", "7\nExpected data = 0x37\nActual data   = 0x17\n"));
    pc.system_control.refresh_dead = true;
    EXPECT_THAT(run_test(1), FailsWith("00401014", "not sensed after 3 seconds"));
}

TEST_F(Memcheck, BringsErrorsInBaseMemoryHome) {
    // 3F0h lies in the interrupt vector table. Test 3 stores the address itself, and with bit 4
    // stuck low 3F0h comes back as 3E0h.
    page_at(0).stuck_at_zero = {0x3F0, 0x10};
    EXPECT_THAT(run_test(3), FailsWith("0040300F", mismatch(0x3F0, 0x3F0, 0x3E0)));
    page_at(0x9F000).stuck_at_zero = {0x9FF00, 0xFF};
    EXPECT_THAT(run_test(7), FailsWith("0040700F", "address 0x0009ff00"));
}

TEST_F(Memcheck, NeverRunsOrTestsFromABadCopy) {
    pc.set_memory_size(3 * mib);
    package("mem_start_00 = 0x200000\nmem_size_00 = 0x100000");
    // The copied kernel lies A0000h behind the start of the workspace, at 0x1B0010. The range
    // under test is moved to the third megabyte, so the fault hits the copy alone.
    constexpr uint32_t kernel_copy = workspace + 0xA0000;
    sim::FaultyDram& code = page_at(kernel_copy);
    code.stuck_at_one = {kernel_copy + 0x10, 0xFF};
    RunResult result = run_test(3);
    EXPECT_THAT(result, FailsWith("00403013", format("address 0x%08x", kernel_copy + 0x10)));
    // One message means that the program stopped at the bad copy instead of running it.
    EXPECT_EQ(occurrences(result, "Standard Error Code"), 1);
    code.stuck_at_one = {kernel_copy + 0xC00, 0xFF};
    EXPECT_THAT(run_test(3), FailsWith("00403013", format("address 0x%08x", kernel_copy + 0xC00)));

    // A vector that did not get into the save area must not come back from there.
    code.stuck_at_one = {};
    xms_pool(2 * mib, mib);
    package(second_megabyte);
    // The save area starts 16 bytes into the buffer, and the vector of interrupt 21h is 84h
    // further on, which gives 0x200094.
    page_at(2 * mib).stuck_at_one = {2 * mib + 16 + 0x21 * 4, 0xFF};
    EXPECT_THAT(run_test(3), FailsWith("0040300E", "address 0x00200094"));
}

// A weak cell in a save area keeps its byte while the save is checked, and loses it before the restore.
TEST_F(Memcheck, ChecksWhatItRestoresAgainstWhatWasSaved) {
    pc.set_memory_size(3 * mib);
    package("mem_start_00 = 0x200000\nmem_size_00 = 0x100000");
    // Where the upper half of each 64 KiB block waits during test 17: it holds the last one's afterwards.
    fill_and_remember(2 * mib, 3 * mib);
    EXPECT_THAT(run_test(17), Passes());
    // The upper 32 KiB of the last block are what the save area still holds when test 17 has
    // finished.
    const std::vector<uint8_t> upper_half = pc.memory.read_bytes(3 * mib - 32 * kib, 32 * kib);
    const std::span<uint8_t> base = pc.memory.cells().first(base_end);
    // The position of the save area is found by its content. With no match the search gives the
    // end of base memory, which the assertion after it refuses.
    const uint32_t second_save = std::ranges::search(base, upper_half).begin() - base.begin();
    ASSERT_LT(second_save, base_end);

    // The weak cell lies inside a save area, but the address expected is where the region being
    // restored begins. In the second case the cell is 0x9F800 bytes into the saved base memory,
    // and the report says 0.
    const struct {
        int test;
        uint32_t weak_cell;
        sim::Time retention;  // longer than the check of the save, shorter than the test
        const char* code;
        uint32_t restored;
    } cases[] = {
        {17, second_save + 16 * kib, 10 * sim::millisecond, "00411010", 2 * mib + 32 * kib},
        {3, workspace + 0x9F800, 100 * sim::millisecond, "00403010", 0},
        {15, pc.xms.pool_start + 16 * kib, 500 * sim::millisecond, "0040F010", 2 * mib + 64 * kib},
    };
    for (const auto& c : cases) {
        sim::FaultyDram& dram = page_at(c.weak_cell);
        dram.weak = {c.weak_cell, 0xFF};
        dram.retention = c.retention;
        EXPECT_THAT(
            run_test(c.test),
            AllOf(FailsWith(c.code, format("*** ERROR MEMCHECK%*s\nError while restoring original memory "
                                           "contents\nMemory accessed as DWORDs\n"
                                           "Failure based at address 0x%08x\n",
                                           61, "", c.restored)),
                  ExitsWith(0xFF)))
            << c.test;
        // Without this the weak cell would go on spoiling the cases that follow.
        dram.weak = {};
    }
}

TEST_F(Memcheck, SkipsBaseMemoryWithoutRoomAndFailsTheMarchWithoutABuffer) {
    // 790 KiB lies between what the two tests ask for: test 3 needs 768 KiB and runs, test 7 needs
    // 800 KiB and skips base memory.
    xms_pool(mib + 64 * kib, 790 * kib);
    EXPECT_THAT(run_test(3), AllOf(Passes(), Prints("Testing base memory")));
    EXPECT_THAT(run_test(7), AllOf(Passes(), Prints("Skipping Base Memory Testing\nTest requires 800 KB")));
    xms_pool(mib + 64 * kib, 31 * kib);
    EXPECT_THAT(run_test(15), FailsWith("0040F016", "Only 31744 bytes"));
    // Once self-sense has recorded the shortage, tests 14 and 15 pass without running instead of
    // failing for want of a buffer.
    EXPECT_THAT(run("/tests 0,14,15"), AllOf(Passes(), Not(Prints("Increment"))));
    EXPECT_EQ(drive.record("Warning:", "display.cfg"), "Not enough XMS memory to run some Memory tests");
    // XMS function 09h allocates a block. When it fails, test 3 can still do extended memory, but
    // test 14 cannot work without the buffer.
    pc.xms.failures[0x09] = 0xA1;
    EXPECT_THAT(run_test(3), AllOf(Passes(), Prints("Test requires 768 KB")));
    EXPECT_THAT(run_test(14), FailsWith("0040E003", "error code of 0xA1"));
}

// The 400 KiB pool lies inside the megabyte under test and takes chunks of 0x60000 bytes. Three
// are needed for the megabyte, and the last starts at 0x200000 - 0x60000 = 0x1A0000. The copy at
// 0x14B400 runs to 0x1AB400, into its own source.
TEST_F(Memcheck, MarchesOverItsOwnBufferInOverlappingChunks) {
    xms_pool(mib + 301 * kib, 400 * kib);
    // The pool itself belongs to the program and may change, so what is remembered stops before it
    // and goes on behind it.
    fill_and_remember(mib, pc.xms.pool_start);
    fill_and_remember(pc.xms.pool_end, 2 * mib);
    const RunResult result = run("/tests 15 /v");
    EXPECT_THAT(result,
                AllOf(Passes(), Prints("Saving 0x60000 bytes of memory from 0x001A0000 to 0x0014B400\n")));
    EXPECT_EQ(occurrences(result, "Restored"), 3);
    expect_unchanged();
}

TEST_F(Memcheck, FindsItsBufferWithoutXmsAndBeyondWhatXmsReports) {
    pc.set_memory_size(128 * mib);
    // 128 MiB less 0x110000 is 133103616 bytes, well past the 64 MiB that the older XMS size query
    // can express.
    EXPECT_THAT(run("/tests 0 /v"),
                Prints("XMS buffer of size 133103616 bytes starting at address 0x110000"));
    package(second_megabyte);
    pc.set_memory_size(2 * mib);
    pc.xms.installed = false;
    // Drops what self-sense recorded for 128 MiB, which would not fit a machine of 2 MiB.
    drive.write("selfsens.cfg", "");
    EXPECT_THAT(run("/tests 3 /v"),
                AllOf(Passes(), Prints("Buffer of size 1048576 bytes starting at address 0x100000"),
                      Prints("Testing base memory")));
}

TEST_F(Memcheck, LeavesTheNetworkDriversMemoryAlone) {
    add_ethernet_controller();
    // The driver added last comes first in the chain, so the chain's order is not the order of the
    // addresses.
    add_driver("CON     ", 0x91004);
    add_driver("NETKA$  ", 0x90002);
    sim::FaultyDram& window = page_at(0x90000);
    // The page is shared: bytes below 0x90002 may be tested, those from the network driver on may
    // not. Testing resumes at 0x91004, where the next driver begins.
    window.on_write = [](uint32_t address, uint32_t) { EXPECT_LT(address, 0x90002u); };
    EXPECT_THAT(run("/tests 3,7,18"), AllOf(Passes(), Prints("Testing base memory 0x00091004")));
}

TEST_F(Memcheck, EndsTheWindowOfTheHighestDriverInsideBaseMemory) {
    add_ethernet_controller();
    const uint32_t first_block = sim::Arena::first_block * 16;
    // With no driver above it, the window ends by a rule of its own: 0x80000 gives 0x90000, 64 KiB
    // on. For 0x98000 that would be 0xA8000, past the end of base memory, so no second range may
    // follow.
    const std::pair<uint32_t, testing::Matcher<RunResult>> cases[] = {
        {first_block + 0x100, Prints(format("base memory 0x%08x", first_block + 0x4000))},
        {0x80000, Prints("base memory 0x00090000")},
        {0x98000, Not(Prints("base memory 0x000a"))},
        {0xB8000, Not(Prints("base memory 0x000c"))},
    };
    for (const auto& [address, second_range] : cases) {
        // FFFFFFFFh ends the chain at NUL and so removes the driver of the previous case.
        pc.memory.write32(sim::Dos::list_of_lists.linear() + 0x22, 0xFFFFFFFF);
        add_driver("NETKA$  ", address);
        EXPECT_THAT(run_test(3), AllOf(Passes(), second_range)) << address;
    }
}

TEST_F(Memcheck, RefusesToRunUnderAMemoryManagerOrBehindAClosedGate) {
    // Without an XMS driver the program has to open the A20 gate itself, which the busy keyboard
    // controller prevents.
    pc.xms.installed = false;
    pc.keyboard_controller.stuck_busy = true;
    EXPECT_THAT(run_test(3), AllOf(ExitsWith(0xFF), Prints("A20"), Not(Prints("Testing"))));

    pc.keyboard_controller.stuck_busy = false;
    pc.memory_manager.load();
    EXPECT_THAT(run("/tests 3,5"), AllOf(FailsWith("00403002"), ExitsWith(0xFF), Not(Prints("Testing"))));
}

TEST_F(Memcheck, RefusesBadRangesAndUnknownTests) {
    // Each case breaks one rule. 0x140000 is not a multiple of 0x80000. 0x180000 is, but as a size
    // it is 1.5 MiB and not a whole number of megabytes.
    const std::tuple<std::string, const char*, const char*> cases[] = {
        {"mem_start_00 = 0x80000\nmem_size_00 = 0x100000", "Base Memory after Extended", "MEM_START_00"},
        {"mem_start_00 = 0x140000\nmem_size_00 = 0x100000", "512KB boundaries", "MEM_START_00"},
        {"mem_start_00 = 0x180000\nmem_size_00 = 0x180000", "increments of 1MB", "MEM_SIZE_00"},
        {second_megabyte + "mem_start_01 = 0x200000", "no corresponding Size", "MEM_SIZE_01"},
        {"", "No valid memory regions", "MEM_START_00"},
    };
    for (const auto& [lines, explanation, key] : cases) {
        package(lines);
        EXPECT_THAT(run_test(3),
                    AllOf(FailsWith("00403001", key), Prints(explanation), Not(Prints("Testing"))));
    }
    // The code carries the test number in hexadecimal, so 13 gives 0040D000. The exit code reports
    // the failures although a known test comes last.
    EXPECT_THAT(run("/tests 13,16,20,22,1"),
                AllOf(FailsWith("0040D000"), FailsWith("00410000"), FailsWith("00414000"),
                      FailsWith("00416000"), ExitsWith(0xFF)));
}

TEST_F(Memcheck, SelfSenseRecordsWhatDiffersFromThePackage) {
    pc.set_memory_size(24 * mib);
    pc.cache.function = 0xDA12;
    // The CMOS tells of 8 MiB while the BIOS call reports 24, and the BIOS must win: 24 less the
    // first megabyte is 0x1700000.
    pc.cmos.store_memory_size(8 * mib);
    EXPECT_THAT(run_test(0), Passes());
    // The start equals the one in the package, so nothing is recorded for it.
    EXPECT_EQ(drive.record("mem_start_00"), std::nullopt);
    EXPECT_EQ(drive.record("mem_size_00"), "0x1700000");
    EXPECT_EQ(drive.record("REPORT_ECC_ERRORS"), "YES");
    EXPECT_EQ(drive.record("Memory Size:", "display.cfg"), "24 Meg");

    package("");
    // Without the BIOS call the size comes from the CMOS, 8 - 1 = 7 MiB.
    pc.cache.function = 0;
    // With its type changed, the event log is no longer found, and ECC reporting is recorded as
    // NO.
    pnp.structure(sim::PnpBios::event_log_type).type = 16;
    EXPECT_THAT(run_test(0), Passes());
    EXPECT_EQ(drive.record("mem_start_00"), "0x100000");
    EXPECT_EQ(drive.record("mem_size_00"), "0x700000");
    EXPECT_EQ(drive.record("REPORT_ECC_ERRORS"), "NO");
}

TEST_F(Memcheck, FailsOnEccEventsAndThenRefusesToTest) {
    extended_only("report_ecc_errors = yes\necc_clear_utility = wipelog");
    // An event of the first kind, 2, does not fail a test. Those of kind 1 logged below do.
    pnp.log_event(2, 9);
    EXPECT_THAT(run_test(5), Passes());
    // Events that arrive during the test give code 21 and name their banks. Bank 70000 does not
    // fit in 16 bits. On the next run the same events are there from the start, so the program
    // refuses to test, with code 20.
    pc.console.when_printed("Testing", [&] { pnp.log_event(1, 3), pnp.log_event(1, 70000); });
    EXPECT_THAT(run_test(5), AllOf(FailsWith("00405021", "memory bank 3\n"), Prints("memory bank 70000\n")));
    EXPECT_THAT(run_test(5), AllOf(FailsWith("00405020", "or by\nwipelog\n"), Not(Prints("Testing"))));
    extended_only();
    EXPECT_THAT(run_test(5), Passes());
}

TEST_F(Memcheck, SurvivesADamagedEventLog) {
    extended_only("report_ecc_errors = yes");
    std::vector<uint8_t>& log = pnp.gpnv_areas[sim::PnpBios::event_log_area];
    // A record length of 0 would give a walk through the log nothing to advance by, yet the run
    // must end and pass.
    for (const uint8_t every_byte : {0x00, 0x07}) {
        std::ranges::fill(log, every_byte);
        EXPECT_THAT(run_test(5), Passes());
    }
}

TEST_F(Memcheck, SaysWhyTheEventLogCannotBeRead) {
    extended_only("report_ecc_errors = yes");
    // The failures pile up, so the list goes from the last call the program makes to the first.
    // Each new failure strikes before the ones already set.
    const std::pair<uint16_t, const char*> failures[] = {
        {0x56, "0040501F"}, {0x55, "0040501D"}, {0x51, "0040501A"}, {0x50, "00405018"}};
    for (const auto& [function, code] : failures) {
        pnp.failures[function] = 0x82;
        EXPECT_THAT(run_test(5), FailsWith(code, "status of 0x82"));
    }
    pnp.failures.clear();
    sim::DmiStructure& log = pnp.structure(sim::PnpBios::event_log_type);
    log.field(0x0A) = 3;
    EXPECT_THAT(run_test(5), FailsWith("0040501C", "Only access method 0x03"));
    log.type = 16;
    EXPECT_THAT(run_test(5), FailsWith("0040501B"));
    // The bytes of the PnP header must add up to 0, so one flipped bit makes it invalid.
    pnp.header[0x10] ^= 1;
    EXPECT_THAT(run_test(5), FailsWith("00405017"));
}

TEST_F(Memcheck, PutsEverythingBackAtCtrlBreak) {
    pc.cache.enabled = false;
    // Memory is remembered up to the XMS pool, which the program may use as its buffer.
    fill_and_remember(mib, pc.xms.pool_start);
    // Breaks off in the middle of the test, when the memory under test holds patterns and not its
    // own content.
    pc.console.press_ctrl_break_after("Increment = 0x0008");
    EXPECT_THAT(run_test(14), ExitsWith(2));
    expect_unchanged();
}

TEST_F(Memcheck, TestsBaseMemoryUnderDosboxAndDosGoesOn) {
    package("");
    // The copy is made after the tests, and just when they end with errorlevel 0, so its text
    // shows both that they passed and that DOS still runs commands.
    ASSERT_TRUE(run_in_dosbox(drive, {"memcheck"},
                              {"memcheck /tests 0 >sense.txt", "memcheck /tests 3,17 >tests.txt",
                               "if not errorlevel 1 type tests.txt >copy.txt"},
                              "[dosbox]\nmemsize=4"));
    EXPECT_EQ(drive.record("Memory Size:", "display.cfg"), "4 Meg");
    const RunResult result = {0, drive.read("copy.txt")};
    // 0x003f0000 is the last 64 KiB block of the 4 MiB, so extended memory was tested to its end.
    EXPECT_THAT(result, AllOf(Prints("Test 3: PASSED"), Prints("Test 17: PASSED"), Prints("0x003f0000")));
    EXPECT_EQ(occurrences(result, "Testing base memory 0x00000000"), 2);
}

}  // namespace

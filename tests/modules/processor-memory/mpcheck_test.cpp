/*
 * Runs the mpcheck program on a simulated multiprocessor PC, usually with one thing about the
 * board, the package file or the moment of a fault changed, and judges the run by its exit code,
 * error code and printed text. Tests based on the main fixture begin with a target processor set
 * and little extended memory, then adjust devices through references into the simulated machine.
 * Hooks on port writes, console output and cache switches place a fault or a Ctrl-Break at an
 * exact point of a run. Memory, interrupt vectors, files and the state of the processors carry
 * over from one run to the next within a test, so the order of runs matters. Parameterised
 * fixtures repeat one scenario over damaged tables or test numbers.
 */
#include <numeric>

#include "sim/bios/mp_table.h"
#include "sim/devices/io_apic.h"
#include "sim/devices/lost_writes.h"
#include "sim/devices/periodic_interrupt.h"
#include "sim/devices/stale_cache_line.h"
#include "sim/devices/wake_up_registers.h"
#include "tests/support/damaged_inputs.h"
#include "tests/support/fixture.h"

namespace {

using sim::LocalApic;
using testing::Contains;
using testing::ElementsAre;

// The size is odd, so buffers laid end to end from test_base start at changing alignments: the
// second at 0x11E931, the third at 0x12CE62.
constexpr uint32_t buffer_size = 58673;
constexpr uint32_t test_base = 0x110400;
// Lies inside the second buffer, which runs from 0x11E931 to 0x12CE61. A fault on this line
// therefore hits copied data and not the first buffer.
constexpr uint32_t second_buffer_line = 0x120000;
constexpr size_t vector_file_size = 37008;
constexpr uint8_t command_loop_code = 0x03, command_passed_code = 0x08;
// delivery_mode masks bits 8 to 10 of an interrupt command. What it leaves is 0x500 for INIT,
// 0x600 for STARTUP and 0 for a fixed interrupt.
constexpr uint32_t delivery_mode = 0x700, init = 0x500, startup = 0x600;

size_t count_of(const std::string& text, const RunResult& result) {
    size_t count = 0;
    // The search resumes one character after each match, so overlapping occurrences would count
    // separately.
    for (size_t at = 0; (at = result.output.find(text, at)) != std::string::npos; ++at) ++count;
    return count;
}

class Mpcheck : public ProgramTest {
protected:
    // Runs once the references below are bound, which is why the body can already use bus. The
    // pool of 0x41000 bytes is 4 KiB more than the 0x40000 with which
    // EndsTheRunWithoutMemoryOrVectors expects a refusal. The hook keeps just the delivery mode of
    // a command, so tests can ask how the target was woken without knowing vectors or
    // destinations.
    Mpcheck() : ProgramTest("mpcheck") {
        allow_change("vector 60h");  // the halt loop
        settings("");
        limit_xms(0x41000);
        bus.on_command = [this](uint32_t command) { sent.push_back(command & delivery_mode); };
    }

    // The given lines follow the common ones. Tests that need another target, or none, call
    // package themselves, because target_proc = 1 is fixed here.
    void settings(const std::string& lines) {
        package("target_proc = 1\ntest_patterns = 1\nINIT_IPI_TIMEOUT = 0\n" + lines);
    }

    // Counts from 0x110000, where the memory above the HMA begins: 0x41000 bytes put the end of
    // the pool at 0x151000.
    void limit_xms(uint32_t bytes) { pc.xms.pool_end = 0x110000 + bytes; }

    // The target stops dead as it sends that progress code for the nth time.
    void freeze_target_at(uint8_t code, int nth) {
        // The lambda owns its copy of nth, hence mutable. The decrement stands last in the
        // condition, so writes to other ports, other codes and writes by other processors do not
        // count. After the freeze nth goes below zero and the condition never holds again. The
        // hook takes the place of any earlier one on port writes.
        pc.ports.on_write = [=, this](uint16_t port, uint32_t value) mutable {
            if (port == 0x80 && value == code && pc.running_index() == 1 && --nth == 0) bus.freeze(1);
        };
    }

    // Gets long time-outs over with.
    void speed_up_time() { pc.clock.port_time = 100 * sim::microsecond; }

    // Where the tests have no business unless they take an XMS block.
    std::vector<uint8_t> extended_memory() {
        const auto cells = pc.memory.cells().subspan(sim::mib);
        // Returns a copy, since a view would follow the run's own writes and then compare equal
        // with itself.
        return {cells.begin(), cells.end()};
    }

    sim::ApicBus& bus = pc.get<sim::ApicBus>();
    LocalApic& current = bus.apics[0];
    // The index counts processors on the bus and is not the APIC ID: the healthy table gives this
    // one ID 3, and default configuration 5 gives it ID 1.
    LocalApic& target = bus.apics[1];
    sim::MpTable& table = pc.get<sim::MpTable>();
    // Grows over all runs of a test and is not cleared in between, so a check that a mode is
    // missing covers the earlier runs as well.
    std::vector<uint32_t> sent;
};

TEST_F(Mpcheck, SelfSenseRecordsTheProcessorsAndEndsTheRun) {
    settings("toggle_select = 0");
    // Test 1 is listed too, but the self-sense must end the run first, so no line with "Test" may
    // appear.
    const RunResult result = run("/tests 0,1");
    EXPECT_THAT(result, AllOf(ExitsWith(0), Not(Prints("Test"))));
    EXPECT_EQ(drive.record("number_of_procs"), "0x4");
    EXPECT_EQ(drive.record("CPU SMP #1:", "display.cfg"), "Present");
    EXPECT_THAT(run("/tests 42"), AllOf(Passes(), Prints(" 4 Processors present, 4 Processors expected \n")));

    // The count of 4 comes from what the self-sense recorded, because it still stands after the
    // table shrinks to one processor. The target, processor 1, is now absent, which turns the exit
    // code of test 0 into 0xFF.
    table.processor_ids = {0};
    table.publish();
    EXPECT_THAT(run("/tests 42"), FailsWith("03D2A023", "EXP = 4 REC = 1\n"));
    EXPECT_THAT(run("/tests 0"), ExitsWith(0xFF));
}

TEST_F(Mpcheck, SelfSensePassesAnAbsentTargetOnlyWhenToggling) {
    // The board has processors 0 to 3, so number 5 is absent in all three cases. The empty line
    // shows that leaving toggle_select out works like setting it to 0.
    for (const auto& [line, exit_code] :
         {std::pair{"toggle_select = 1", 0}, {"toggle_select = 0", 0xFF}, {"", 0xFF}}) {
        package(std::string("target_proc = 5\n") + line);
        EXPECT_THAT(run("/tests 0"), ExitsWith(exit_code)) << line;
    }
    // Not even the run that exits with 0 may have recorded a processor.
    EXPECT_FALSE(drive.has("display.cfg"));
}

TEST_F(Mpcheck, ReadsEitherFormOfTableAndSkipsABadChecksum) {
    EXPECT_THAT(
        run("/tests 1 /v"),
        AllOf(
            Prints(
                "apic entry id found = 2\nbus entry\nio apic entry\nfirst io apic found at address fec00000\n"
                "io apic entry\nsecond io apic found at address fec01000\nio interrupt entry\n"
                "local interrupt entry\n"),
            Prints("Current processor #0 APIC ID #0 Target processor #1 APIC ID #3\n")));

    // Sixteen bytes, the size of a floating pointer, with the right signature. They sum to 96h
    // modulo 256 instead of zero, so the search has to pass over them.
    pc.memory.write_text(0x9FC00, "_MP_ but no more");
    // Default configuration 5 stands for two processors with IDs 0 and 1 and a single I/O APIC.
    // The target's ID therefore changes from 3 to 1, and tests 44 and 45 fail.
    table.default_configuration = 5;
    table.publish();
    EXPECT_THAT(run("/tests 1,34"), AllOf(Passes(), Prints("Target processor #1 APIC ID #1\n")));
    EXPECT_THAT(run("/tests 44,45"), AllOf(FailsWith("03D2c024"), FailsWith("03D2d024")));

    // Offset 0Ah holds the checksum. One flipped bit spoils the sum, and with no other pointer
    // left test 1 finds no configuration, while test 0 stays silent.
    pc.memory.cells()[table.pointer_address() + 0x0A] ^= 1;
    EXPECT_THAT(run("/tests 1"), FailsWith("03D01001", "NO mps configuration"));
    EXPECT_EQ(run("/tests 0").output, "");
}

// Beside the three fixed areas, a BIOS may keep the floating pointer in the first KiB of its extended data
// area (the segment in the word at 40Eh) or in the last KiB of base memory (the size in KiB at 413h). Words
// that point outside base memory, or at the interrupt vectors, name no area.
TEST_F(Mpcheck, FindsTheFloatingPointerWhereverTheBiosDataAreaSaysAndNowhereElse) {
    constexpr uint32_t extended_data_segment = 0x40E, base_memory_kib = 0x413;
    // segment and kib go into the two BIOS words, pointer is where the structure is put, and found
    // says whether the search should reach it.
    struct Place {
        const char* where;
        uint16_t segment, kib;
        uint32_t pointer;
        bool found;
    };
    // Segment 0x9F00 means address 0x9F000, which is also 636 KiB, so the last KiB of base memory
    // ends just where the extended area begins. 0x9F400 is the first address past that area's
    // first KiB. For the wrap, 4608 KiB are 0x48000 paragraphs; cut to 16 bits they become 0x8000,
    // or 512 KiB, whose last KiB begins at 0x7FC00, where the pointer lies as bait.
    const Place places[] = {
        {"at the start of the extended data area", 0x9F00, 636, 0x9F000, true},
        {"in the last place of its first KiB", 0x9F00, 636, 0x9F3F0, true},
        {"past its first KiB", 0x9F00, 636, 0x9F400, false},
        {"in the last KiB of 512 KiB", 0, 512, 0x7FC00, true},
        {"in the last KiB of 640 KiB", 0, 640, 0x9FFF0, true},
        {"in the interrupt vectors, where the word at 40Eh points", 0x0010, 640, 0x00100, false},
        {"past 1 MiB, where the word at 40Eh points", 0xFFFF, 640, 0x100000, false},
        {"where a size past base memory would wrap", 0, 4608, 0x7FC00, false},
    };
    settings("toggle_select = 0");
    for (const auto& [where, segment, kib, pointer, found] : places) {
        SCOPED_TRACE(where);
        pc.memory.write16(extended_data_segment, segment);
        pc.memory.write16(base_memory_kib, kib);
        table.move_pointer(pointer);
        // Taken after the pointer is in place, so the comparison at the end of the loop shows
        // anything the two runs wrote over it. The BIOS words are compared for the same reason.
        const auto pointer_bytes = pc.memory.read_bytes(pointer, 16);
        if (found) {
            EXPECT_THAT(run("/tests 0"), AllOf(ExitsWith(0), Not(Prints("ERROR"))));
            EXPECT_THAT(run("/tests 1"), AllOf(Passes(), Prints("Target processor #1 APIC ID #3\n")));
        } else {
            EXPECT_THAT(run("/tests 0"), ExitsWith(0xFF));
            EXPECT_THAT(run("/tests 1"), FailsWith("03D01001", "NO mps configuration"));
        }
        EXPECT_EQ(pc.memory.read16(extended_data_segment), segment);
        EXPECT_EQ(pc.memory.read16(base_memory_kib), kib);
        EXPECT_EQ(pc.memory.read_bytes(pointer, 16), pointer_bytes);
    }

    // A pointer in one of the fixed areas wins over one in the extended data area, here of the default
    // configuration's two processors.
    constexpr uint32_t second_pointer = 0x9F000;
    std::vector<uint8_t> default_configuration{'_', 'M', 'P', '_', 0, 0, 0, 0, 1, 4, 0, 5, 0, 0, 0, 0};
    // The checksum byte is still zero while the sum is taken. The other bytes add up to 165h, so
    // the negated value stored here is 9Bh, and 65h + 9Bh = 100h leaves zero in the low byte.
    default_configuration[0x0A] =
        -std::accumulate(default_configuration.begin(), default_configuration.end(), 0);
    pc.memory.write16(extended_data_segment, second_pointer >> 4);
    pc.memory.write_bytes(second_pointer, default_configuration);
    // 0x9FC00 is the fixed area, whose table gives the target ID 3. The structure at 0x9F000 would
    // give ID 1, so the printed ID tells which of the two was used.
    table.move_pointer(0x9FC00);
    EXPECT_THAT(run("/tests 1"), Prints("Target processor #1 APIC ID #3\n"));
    // With the first pointer's checksum spoilt, the search must go on and accept the one in the
    // extended data area.
    pc.memory.cells()[table.pointer_address() + 0x0A] ^= 1;
    EXPECT_THAT(run("/tests 1"), Prints("Target processor #1 APIC ID #1\n"));
}

// Writes value in little-endian order: offset 4, size 2 and value 0x54 store 54h and then 00h.
// size may be at most 4, the width of value. at() throws if an offset lies outside the table, so a
// wrong constant cannot write past the vector.
void put(std::vector<uint8_t>& bytes, size_t offset, int size, uint32_t value) {
    for (int i = 0; i < size; ++i) bytes.at(offset + i) = value >> 8 * i;
}

// One way to spoil a copy of the healthy table, together with the package lines and arguments of
// the run that should notice it, or should get by in spite of it.
struct TableDamage {
    const char* damage;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* package;
    const char* arguments;
    testing::Matcher<RunResult> verdict;
};

// The healthy board's table: the header, four processors of 20 bytes from 2Ch, then the bus, the two
// I/O APICs and two interrupt entries, of 8 bytes each, up to A4h.
TEST_F(Mpcheck, ReadsNoMoreOfTheMpTableThanItsLengthAndTrustsNoAddressInIt) {
    // Follows from the layout above. The third processor's entry starts at 2Ch + 2 * 20 = 54h with
    // its ID one byte in; the bus entry is at 2Ch + 4 * 20 = 7Ch; the second I/O APIC's entry is
    // at 8Ch with its address four bytes in.
    constexpr size_t length = 0x04, entry_count = 0x22, local_apic = 0x24, third_processor_id = 0x55,
                     bus_type = 0x7C, second_io_apic = 0x90;
    constexpr uint32_t ram = 0xC01000;
    // The healthy table has nine entries, so a reader that trusted this count alone would run far
    // past A4h.
    const auto count_past_the_end = [](auto& bytes) { put(bytes, entry_count, 2, 0xFFFF); };
    // A length of 54h is the header plus two processors, which leaves target 3 outside the table
    // although its entry is still in memory. A length of 2Bh is one byte short of the header.
    // Where the result is "are the same", the target's entry carries ID 0, the ID of the processor
    // running the program.
    const TableDamage cases[] = {
        {"a count past the end, with zeros there", count_past_the_end, "target_proc = 1\ntoggle_select = 0",
         "/tests 0,1", AllOf(ExitsWith(0), Not(Prints("Test 1")))},
        {"a count past the end", count_past_the_end, "target_proc = 1", "/tests 1,46 /v",
         AllOf(Passes(), Not(Prints("local interrupt entry\napic entry")))},
        {"a length that ends after two processors", [](auto& bytes) { put(bytes, length, 2, 0x54); },
         "target_proc = 3", "/tests 44,46",
         AllOf(FailsWith("03D2c024"), FailsWith("03D2E020", "processor 3 not present"))},
        {"a length within the header", [](auto& bytes) { put(bytes, length, 2, 0x2B); }, "target_proc = 1",
         "/tests 1", FailsWith("03D01001", "NO mps configuration")},
        {"the current processor's ID twice", [](auto& bytes) { bytes[third_processor_id] = 0; },
         "target_proc = 2", "/tests 10,46", AllOf(Passes(), Prints("target processor 2 are the same\n"))},
        {"zeros within the length",
         [](auto& bytes) {
             // The length is set before the resize, as it is computed from the old size: A4h + 3Ch
             // = E0h. The added zeros read as processor entries with ID 0, so target 4, the first
             // of them, looks like the current processor. The count of 12 is the nine old entries
             // and these three.
             put(bytes, length, 2, bytes.size() + 3 * 20);
             put(bytes, entry_count, 2, 9 + 3);
             bytes.resize(bytes.size() + 3 * 20);
         },
         "target_proc = 4", "/tests 10", AllOf(Passes(), Prints("target processor 4 are the same\n"))},
        {"an entry of unknown type", [](auto& bytes) { bytes[bus_type] = 0x80; }, "target_proc = 1",
         "/tests 44,46 /v",
         AllOf(Passes(), Prints("unknown entry\nio apic entry\nfirst io apic found"),
               Prints("second io apic found at address fec01000\n"))},
        {"an I/O APIC in memory", [](auto& bytes) { put(bytes, second_io_apic, 4, ram); }, "target_proc = 1",
         "/tests 44,45",
         AllOf(FailsWith("03D2c024", "Register failure in the second IO APIC\nStandard"),
               FailsWith("03D2d024"))},
        {"the local APIC in memory", [](auto& bytes) { put(bytes, local_apic, 4, ram & ~0xFFF); },
         "target_proc = 1", "/tests 1", FailsWith("03D01001", "NO mps configuration")},
    };
    // A known value where two of the cases place an APIC. If the program took that memory for
    // registers and wrote there, the comparison of extended memory would show it.
    pc.memory.write32(ram, 0x12345678);
    for (const auto& [damage, apply, lines, arguments, verdict] : cases) {
        SCOPED_TRACE(damage);
        std::vector<uint8_t> bytes = table.table();
        apply(bytes);
        table.publish_table(bytes);
        package(lines);
        const auto memory = extended_memory();
        EXPECT_THAT(run(arguments), verdict);
        // Compared inside EXPECT_TRUE, so that a difference does not print megabytes of memory.
        EXPECT_TRUE(extended_memory() == memory);
    }
    EXPECT_EQ(drive.record("number_of_procs"), "0x4");  // from the one self-sense
}

// The parameter is a part of the sweep, not a single damaged version.
class MpcheckOnADamagedTable : public Mpcheck, public testing::WithParamInterface<int> {};

constexpr int table_sweep_parts = 8;

// Each run uses the APICs at the table's addresses: the I/O APICs for the virtual wire and the register test,
// the local ones to find the processors and wake the target. A missing table ends the run, so each version
// gets a run of its own.
TEST_P(MpcheckOnADamagedTable, NeverHangsNorWritesWhereTheTableSays) {
    const std::vector<uint8_t> good_table = table.table();
    const std::vector<Damage> versions = damaged_versions({good_table.begin(), good_table.end()});
    // Part 3 takes versions 3, 11, 19 and so on. With a start from 0 to 7 and steps of eight, each
    // version falls into exactly one part.
    for (size_t index = GetParam(); index < versions.size(); index += table_sweep_parts) {
        const Damage& version = versions[index];
        SCOPED_TRACE(version.name);
        table.publish_table(std::vector<uint8_t>(version.bytes.begin(), version.bytes.end()));
        const auto memory = extended_memory();
        try {
            // Either outcome is acceptable for a damaged table, as long as a failure is one of the
            // program's own error codes.
            EXPECT_THAT(run("/tests 1,44,46"), testing::AnyOf(Passes(), FailsWith("03D")));
        } catch (const sim::RunError& error) {
            // FAIL also returns from the test, so the remaining versions of this part are not run
            // on a machine in that state.
            FAIL() << error.what();  // a hung run leaves DOS with no room for the next
        }
        EXPECT_TRUE(extended_memory() == memory);
    }
}

INSTANTIATE_TEST_SUITE_P(, MpcheckOnADamagedTable, testing::Range(0, table_sweep_parts),
                         [](const auto& info) { return "Part" + std::to_string(info.param); });

TEST_F(Mpcheck, ExitsWithTheLastResult) {
    pc.get<sim::WakeUpRegisters>().serializer_fitted = false;
    // An error code carries the test number as two hexadecimal digits after 03D: 16 gives 10 and
    // 42 gives 2A. Three of the four tests fail, but 18 comes last and passes, so the exit code is
    // 0.
    EXPECT_THAT(run("/tests 13,16,42,18"),
                AllOf(FailsWith("03D00000", "*** ERROR MPCHECK \nTest number out of range\n"),
                      FailsWith("03D10018"), FailsWith("03D2A022"), ExitsWith(0)));
}

TEST_F(Mpcheck, WakesTheTargetInEveryWay) {
    pc.memory.write32(0x467, 0x12345678);
    // Covers 0x500 to 0x44FF, just above the BIOS data area. Whatever the program borrows there to
    // start the target must be restored by the end of the run.
    const auto dos_memory = pc.memory.read_bytes(0x500, 0x4000);
    EXPECT_THAT(run("/tests 27,30,26,2,10"), Passes());
    EXPECT_EQ(pc.memory.read_bytes(0x500, 0x4000), dos_memory);
    EXPECT_THAT(pc.system_control.post_codes, testing::IsSupersetOf({0x75, 0x01, 0x12, 0x13, 0x14, 0x02, 0x76,
                                                                     0x71, 0x03, 0x08, 0x09, 0x10, 0x73}));

    // The target has outlived the program in the halt loop, and accepts no second STARTUP.
    EXPECT_THAT(run("/tests 30 /v"),
                AllOf(Passes(), Prints("found existing halt vector in vector 60 value fdebf4,add 181\n")));
    EXPECT_THAT(run("/tests 27"), Prints("Test 27: FAILED"));
}

TEST_F(Mpcheck, StartsWithAFixedInterruptWhereTheBiosHasStartedTheTarget) {
    bus.bios_starts_processors = true;
    EXPECT_THAT(run("/tests 46"), Passes());
    // With neither INIT nor STARTUP among the commands of the run, the target can have been woken
    // only by some other delivery mode.
    EXPECT_THAT(sent, AllOf(Not(Contains(init)), Not(Contains(startup))));
}

TEST_F(Mpcheck, FallsBackFromInitToStartup) {
    bus.init_restarts_bios = false;
    EXPECT_THAT(run("/tests 46,10 /v"), AllOf(Passes(), Prints("init ipi interrupt wake up failed\n")));
}

TEST_F(Mpcheck, NeverSendsInitToSignature610) {
    pc.cpu_signature = 0x610;
    EXPECT_THAT(run("/tests 46"), Passes());
    // Now the way that has just worked is closed, which is when a fallback to INIT would be
    // tempting. The last check covers both runs.
    target.loses_interrupts = true;
    EXPECT_THAT(run("/tests 46"), FailsWith("03D2E021"));
    EXPECT_THAT(sent, Not(Contains(init)));
}

TEST_F(Mpcheck, GivesADeadTargetNoWork) {
    target.processor_dead = true;
    speed_up_time();
    // The target never answers, so these runs last until their time-outs expire.
    pc.time_limit *= 10;
    for (const int test : {2, 4, 11, 12, 17, 21, 22, 23, 29, 43}) {
        EXPECT_THAT(
            run("/tests " + std::to_string(test)),
            FailsWith(sim::format("03D%02X021", test), "This target processor 1 could not be started"));
    }
    // Zero is the fixed delivery mode, so no command interrupt may go out to a processor that did
    // not start.
    EXPECT_THAT(sent, Not(Contains(0)));
}

TEST_F(Mpcheck, RefusesATargetThatIsMissingOrItself) {
    for (const std::string test : {"10", "26"}) {
        const std::string code = sim::format("03D%02X", std::stoi(test));
        package("");
        EXPECT_THAT(run("/tests " + test), FailsWith(code + "019"));
        package("target_proc = 4");
        EXPECT_THAT(run("/tests " + test), FailsWith(code + "020", "processor 4 not present"));
        package("target_proc = 0");
        // Test 13 does not exist and fails by itself, as ExitsWithTheLastResult shows. A pass here
        // therefore means that the run ended at the first test, before it got to 13.
        EXPECT_THAT(run("/tests " + test + ",13"),
                    AllOf(Passes(), Prints("target processor 0 are the same\n")));
    }
    settings("");
    // The table still lists the target, but nothing answers on the bus. The error is the same 020
    // as for a processor that the table lacks.
    target.off_the_bus = true;
    EXPECT_THAT(run("/tests 46"), FailsWith("03D2E020"));
}

TEST_F(Mpcheck, PassesInterruptsBothWaysAndShowsTheApics) {
    pc.pic.mask = 0xDEB8;
    // 9-12 is a range. Tests 11 and 12 follow again, so they must also pass on what their first
    // round left behind.
    const RunResult result = run("/tests 9-12,11,12,14,15,17,25,28,44,45");
    EXPECT_THAT(
        result,
        AllOf(Passes(), Prints("ID = 0d000000\nVersion = 000f0011\nRDIR REG  0 = 00000000 00010000\n"),
              Prints("ID = 0e000000\n"), Prints("APIC_LINT0_REG = 00000700\nAPIC_LINT1_REG = 00008400\n"),
              Prints("ID REG = 03000000\nTASK PRI REG = 00000000\n"),
              Prints("ID REG = 03000000\nVERSION REG = 00000001\n")));
}

TEST_F(Mpcheck, FindsStuckRegisterBits) {
    // Bits 2 and 8 are stuck. The check on the current processor reports 4 and the one on the
    // target reports 100h, so two stuck bits show which end each check meets first.
    current.bits_stuck_low[LocalApic::destination_format] = 0x104;
    EXPECT_THAT(run("/tests 9"), FailsWith("03D09014", "local apic failure\nexp val = 4 rec val 0 \n"));
    // The swap moves the fault to the target and gives the current processor the target's own map
    // in the same step.
    std::swap(current.bits_stuck_low, target.bits_stuck_low);
    EXPECT_THAT(run("/tests 9"), FailsWith("03D09015", "local apic failed\nexp val = 100 rec val 0 \n"));

    sim::IoApic& second = pc.get<sim::IoApic>(1);
    // Bits set beforehand in the entry must not turn up in the report. The expected 00010020 is
    // the mask bit, 10000h, with the tested bit 5, and nothing of 41h.
    second.registers[sim::IoApic::entry(15)] |= 0x41;
    second.bits_stuck_low[sim::IoApic::entry(15)] = 0x20;
    EXPECT_THAT(run("/tests 44"), FailsWith("03D2c024", "Exp value = 00010020 Rec value = 00010000 \n"));
}

TEST_F(Mpcheck, FindsLostInterrupts) {
    // The fault sets in between two rounds of the same test in one run, so the second round fails
    // on a path that has just worked.
    pc.console.when_printed("Test 11: PASSED", [&] { current.loses_interrupts = true; });
    EXPECT_THAT(run("/tests 11,11"), FailsWith("03D0B002", "target to current IPI did not occur"));
    current.loses_interrupts = false;

    pc.get<sim::PeriodicInterrupt>().line_open = true;
    // Test 10 must still pass after the failure, so one lost interrupt source does not spoil the
    // tests after it.
    EXPECT_THAT(run("/tests 12,10"), AllOf(FailsWith("03d0c016"), Prints("Test 10: PASSED")));
    pc.get<sim::WakeUpRegisters>().line_open = true;
    EXPECT_THAT(run("/tests 2"), FailsWith("03D02012"));

    // INIT still starts it, but neither a command nor the program gets there.
    target.loses_interrupts = true;
    EXPECT_THAT(run("/tests 10"), FailsWith("03D0A010", "would not wake up with a fixed mode interrupt"));
    EXPECT_THAT(run("/tests 23"), FailsWith("03D17010"));
}

// Whoever had the clock's periodic interrupt on finds it on again; nobody finds it on who had it off.
TEST_F(Mpcheck, TheClockTestLeavesThePeriodicInterruptAsFound) {
    // The two values differ in bit 6 of register B, which enables the periodic interrupt.
    for (const uint8_t found : {0x02, 0x42}) {
        pc.cmos.bytes[0x0B] = found;
        EXPECT_THAT(run("/tests 12"), Passes());  // the harness compares register B
    }
}

struct Hang {
    int test;
    const char* code;
    const char* text;
};

class MpcheckHang : public Mpcheck, public testing::WithParamInterface<Hang> {};

TEST_P(MpcheckHang, EndsInAnError) {
    // The target stops at its first report of a finished command, after it has woken and while the
    // program waits for it.
    freeze_target_at(command_passed_code, 1);
    speed_up_time();
    const auto [test, code, text] = GetParam();
    // Test 43 asks for 3 MiB. With the fixture's small pool it would fail for want of memory and
    // never get as far as the hang.
    if (test == 43) limit_xms(4 * sim::mib);
    EXPECT_THAT(run("/tests " + std::to_string(test)), FailsWith(code, text));
}

INSTANTIATE_TEST_SUITE_P(, MpcheckHang,
                         testing::Values(Hang{2, "03D02002", "target processor did not wake up"},
                                         Hang{4, "03D04001", "MPCHECK\ntimeout waiting"},
                                         Hang{9, "03D09010", "APIC ID #3\ntimeout waiting"},
                                         Hang{10, "03D0A001", "APIC ID #3\ntimeout waiting"},
                                         Hang{11, "03D0B001", "target processor did not respond"},
                                         Hang{17, "03D11001", "P2 did not wake up"},
                                         Hang{43, "03D2B001", "APIC ID #3\ntimeout waiting"}),
                         [](const auto& info) { return "Test" + std::to_string(info.param.test); });

TEST_F(Mpcheck, GivesUpOnAWriterThatHangsAheadOfTheReader) {
    pc.ports.on_write = [&](uint16_t port, uint32_t) {
        // The comma keeps both calls under the if. Until the pattern line is on the screen the
        // target starts and works at normal speed; from then on the first write to port 61h
        // freezes it and the time-outs run fast.
        if (port == 0x61 && pc.console.output.find("Pattern:") != std::string::npos)
            bus.freeze(1), speed_up_time();
    };
    EXPECT_THAT(run("/tests 7"), FailsWith("03D07001", "timeout waiting for target processor"));
}

TEST_F(Mpcheck, GivesUpOnATargetThatHangsWithTheTimerMasked) {
    pc.ports.on_write = [&](uint16_t port, uint32_t) {
        // Port 21h is the mask register of the interrupt controller. The target stops as it writes
        // there, so the wait for it must not depend on timer ticks arriving.
        if (port == 0x21 && pc.running_index() == 1) bus.freeze(1);
    };
    EXPECT_THAT(run("/tests 9"), FailsWith("03D09010"));
}

TEST_F(Mpcheck, HandsTheProgramOverAndBack) {
    // Test 23 leaves the program on processor 1. Each 29 then moves it one further, to 2, to 3 and
    // round to 0.
    const RunResult result = run("/tests 23,1,29,29,29,1");
    EXPECT_THAT(result,
                AllOf(Passes(), Prints("Current processor #1 APIC ID #3"), Prints("We are on processor 2\n"),
                      Prints("We are on processor 3\n"), Prints("We are on processor 0\n")));

    // DOS stays where the program ended, and the first processor is a target like any other.
    EXPECT_THAT(run("/tests 23"), Passes());
    package("target_proc = 0");
    // The tick count must grow during the next run, which shows that the timer interrupt is still
    // served with DOS on processor 1.
    const uint32_t ticks = pc.memory.read32(sim::SystemBios::tick_count);
    EXPECT_THAT(run("/tests 1,9-12"), AllOf(Passes(), Prints("Current processor #1 APIC ID #3")));
    EXPECT_GT(pc.memory.read32(sim::SystemBios::tick_count), ticks);
}

TEST_F(Mpcheck, SwitchesEachProcessorsCachesOnThatProcessor) {
    allow_change("cache");
    std::vector<std::pair<int, bool>> switches;
    pc.cache.on_switch = [&] {
        // Records who switched and the state that resulted. Test 20 gives a pair although its
        // processor's caches were not switched off before, so the list holds switches and not
        // changes.
        switches.emplace_back(pc.running_index(), pc.cache.enabled_on(pc.running_index()));
    };
    EXPECT_THAT(run("/tests 21,22,20,19"), Passes());
    EXPECT_THAT(switches, ElementsAre(std::pair(1, false), std::pair(1, true), std::pair(0, true),
                                      std::pair(0, false)));
}

TEST_F(Mpcheck, CopiesThePatternIntoEveryBufferInEveryCoherencyTest) {
    settings("random_seed = 7");
    for (const char* test : {"3", "4", "5", "6", "7", "8", "31"}) {
        // Clears what the previous test wrote, or the old pattern would pass for a fresh copy.
        // Five buffers are cleared, one more than the chain uses.
        std::ranges::fill(pc.memory.cells().subspan(test_base, 5 * buffer_size), 0);
        ASSERT_THAT(run(std::string("/tests ") + test), Passes());
        const auto pattern = pc.memory.read_bytes(test_base, buffer_size);
        EXPECT_EQ(pc.memory.read32(test_base), 0x7FBA444Bu) << test;
        // The fourth buffer is the last that the 0x41000 bytes hold: 0x400 + 4 * 58673 = 235716
        // fits into 266240, and a fifth would not. The check below finds the fifth still zero.
        EXPECT_TRUE(pc.memory.read_bytes(test_base + 3 * buffer_size, buffer_size) == pattern) << test;
        EXPECT_EQ(pc.memory.read32(test_base + 4 * buffer_size), 0u) << test;
    }
}

// The fault shows only where its processor reads with the caches on, which tells the drivers apart.
TEST_F(Mpcheck, ReadsOnTheRightProcessorWithTheRightCaches) {
    settings("random_seed = 7");
    pc.add<sim::StaleCacheLine>(0, second_buffer_line);
    // Rounded down to a multiple of 80h, the buffer size is 0xE500, so this line is at 0x12E500 in
    // the third buffer. The two faults thus lie at addresses that cannot be confused in a report.
    pc.add<sim::StaleCacheLine>(1, second_buffer_line + buffer_size / 0x80 * 0x80).misses_own_writes = true;
    const char *const on_current = "at address 0x1(1ff|200)", *const on_target = "at address 0x12e";
    // Null marks a test that must meet neither fault and pass. The other addresses name the
    // processor that read. The first pattern allows for addresses just below 0x120000, since an
    // unaligned read can start before the line and reach into it.
    const std::pair<int, const char*> cases[] = {{31, on_current}, {32, on_current}, {36, nullptr},
                                                 {37, on_target},  {38, nullptr},    {39, nullptr},
                                                 {40, on_current}, {41, on_target}};
    for (const auto& [test, place] : cases) {
        const RunResult result = run("/tests " + std::to_string(test));
        EXPECT_THAT(result, place ? FailsWith(sim::format("03D%02x004", test)) : Passes());
        EXPECT_THAT(result.output, testing::ContainsRegex(place ? place : "PASSED")) << test;
    }
}

TEST_F(Mpcheck, SizesTheChainByTheTestAndKeepsA20Open) {
    settings("test_patterns = 0");
    limit_xms(3 * sim::mib);
    // Checked during the run, after test 18 and before the next, because the end of the run would
    // be too late to see it.
    pc.console.when_printed("Test 18: PASSED", [&] { EXPECT_TRUE(pc.memory.a20_open()); });
    // The largest chain, 51 buffers, takes 2992323 of the 3145728 bytes allowed.
    EXPECT_THAT(run("/tests 18,4,3,35 /v"),
                AllOf(Passes(), Prints(" num of buffers 33 \nTest 4"), Prints(" num of buffers 6 \nTest 3"),
                      Prints(" num of buffers 51 \nTest 35")));
}

TEST_F(Mpcheck, FindsDataThatTheReaderSeesStale) {
    settings("random_seed = 7");
    pc.add<sim::StaleCacheLine>(1, second_buffer_line);
    const RunResult result = run("/tests 8,7,6");
    // The failing dword starts at 0x11FFFF, one byte before the stale line. That byte, c4, is
    // right, and the three in the line read as zero. Tests 7 and 6 pass with the same fault.
    EXPECT_THAT(result, AllOf(FailsWith("03D08004", "Pattern failed to compare at address 0x11ffff\n"),
                              Prints("rec c4 exp b4e06ac4\n"), Prints("Test 8: FAILED"),
                              Prints("Test 7: PASSED"), Prints("Test 6: PASSED")));
    EXPECT_THAT(pc.system_control.post_codes, Contains(0x99));
}

// The run before has left the pattern in every buffer, so only a fresh one in each shows the lost writes.
TEST_F(Mpcheck, FindsATargetWhoseWritesNeverArrive) {
    settings("random_seed = 7");
    pc.add<sim::LostWrites>(1, second_buffer_line, sim::StaleCacheLine::size);
    // The compare starts two bytes before the line, so the low word c465 is right. The high word
    // 1f95 is e06a with every bit inverted: the buffer held the complement of the pattern when the
    // write was lost.
    const char* const lost_line =
        "at address 0x11fffe\nexpected data = 0xe06ac465\nreceived data = 0x1f95c465\n";
    EXPECT_THAT(run("/tests 8,7,5"), AllOf(Prints("Test 8: PASSED"), FailsWith("03D07004", lost_line),
                                           FailsWith("03D05004", lost_line)));
}

TEST_F(Mpcheck, ReportsTenFailuresAtMostWithTheirInstructions) {
    settings("random_seed = 7");
    // Twenty faults, 80h bytes apart and all in the second buffer, so that the limit of ten
    // reports is really reached.
    for (uint32_t line = 0; line < 20; ++line)
        pc.add<sim::StaleCacheLine>(0, second_buffer_line + line * 0x80);
    const RunResult result = run("/tests 7");
    EXPECT_EQ(count_of("03D07004", result), 10u);
    EXPECT_THAT(result, AllOf(Prints("expected data = 0xbc\nreceived data = 0x43\n"
                                     "The failing compare was using the instruction CMPSB\n"),
                              Prints("expected data = 0x23d0\nreceived data = 0xdc2f\n"
                                     "The failing compare was using the instruction CMPSW\n"),
                              Prints("Test 7: FAILED")));
}

TEST_F(Mpcheck, FailsTheSingleProcessorTestOnABadCompare) {
    // Test 33 writes and reads on one processor. The line must therefore miss that processor's own
    // writes, or the compare would find nothing wrong.
    pc.add<sim::StaleCacheLine>(0, second_buffer_line).misses_own_writes = true;
    EXPECT_THAT(run("/tests 33"), AllOf(FailsWith("03D21004"), Prints("Test 33: FAILED")));
}

TEST_F(Mpcheck, GivesEachProcessorItsOwnSlotOfTheSharedLines) {
    // 3145728 is 3 MiB in decimal, printed between the literal 0x and x. The fixture's pool is
    // smaller, so the request is refused.
    EXPECT_THAT(run("/tests 43"), FailsWith("03D2B034", "size 0x3145728x bytes"));
    limit_xms(4 * sim::mib);
    EXPECT_THAT(run("/tests 43"), Passes());
    const uint32_t last_line = test_base + 3 * 0x80000 + 0xDFE0;
    // A slot is 8 bytes: the current processor's is at offset 0 of the line and the target's at 8.
    // A value is the slot's offset times a constant, modulo 2^32, which is why the dword at 12 is
    // computed from 0xDFE8. The dword at 16 belongs to neither and stays zero.
    EXPECT_EQ(pc.memory.read32(last_line), 0xDFE0 * 0x87654321u);
    EXPECT_EQ(pc.memory.read32(last_line + 12), 0xDFE8 * 0x98765432u);
    EXPECT_EQ(pc.memory.read32(last_line + 16), 0u);

    // Each pass, and each run, writes the same values, so memory holds them already.
    sim::LostWrites& lost = pc.add<sim::LostWrites>(1, last_line, sim::StaleCacheLine::size);
    // 0x29E3E8 is the line at 0x29E3E0 plus 8, the first dword of the target's slot.
    EXPECT_THAT(run("/tests 43"), FailsWith("03D2b004", "at address 0x29e3e8\n"));
    lost.broken = false;

    // Clears just the second dword of the target's slot. The report then names 0x29E3EC, the line
    // plus 12, and not the first dword, which still holds its right value.
    pc.memory.write32(last_line + 12, 0);
    pc.add<sim::StaleCacheLine>(1, last_line).misses_own_writes = true;
    EXPECT_THAT(run("/tests 43"), FailsWith("03D2b004", "at address 0x29e3ec\n"));
}

TEST_F(Mpcheck, ReportsAnXmsDriverThatFailsOrIsGone) {
    pc.console.when_printed("Test 18: PASSED", [&] { pc.xms.installed = false; });
    // With the driver gone in the middle of the run, the program cannot hand back its block or the
    // A20 line through it.
    allow_change("A20");
    allow_change("XMS");
    EXPECT_THAT(run("/tests 18,33"), FailsWith("03D21030", "error code of 0x1\nPlease install"));
    pc.xms.installed = true;
    pc.xms.failures[0x0D] = 0xAA;  // unlock
    EXPECT_THAT(run("/tests 47"),
                FailsWith("03D2F032", "release attempt failed with an error code of 0xAA\n"));
}

TEST_F(Mpcheck, EndsTheRunWithoutMemoryOrVectors) {
    limit_xms(0x40000);
    EXPECT_THAT(run("/tests 33"), FailsWith("03D21033", "size 0x262144x bytes"));
    // Vector 60h is the only one left from 60h to 6Fh. Test 30 needs one and fails. Once 60h is
    // filled as well, the run fails under test number 00, before test 1 begins.
    for (uint32_t vector = 0x61; vector <= 0x6F; ++vector) pc.memory.write32(vector * 4, 0xF000FFF0);
    EXPECT_THAT(run("/tests 30"), FailsWith("03D1E013"));
    pc.memory.write32(0x60 * 4, 0xF000FFF0);
    EXPECT_THAT(run("/tests 1"), FailsWith("03D00025"));
    // The vectors are still full, yet the error is now the missing driver, so the driver is looked
    // for first.
    pc.xms.installed = false;
    EXPECT_THAT(run("/tests 1"), FailsWith("03D00001", "Make sure you are running HIMEM.SYS"));
}

TEST_F(Mpcheck, UsesItsVectorFilesOnlyWhileTheyAreSound) {
    // Leaves both vector files on the drive. The test then moves patw0.dat into a folder on the
    // PATH and keeps patr0.dat where it is.
    EXPECT_THAT(run("/tests 47"), Passes());
    const std::string good = drive.read("patw0.dat");
    ASSERT_EQ(good.size(), vector_file_size);
    std::filesystem::remove(drive.path_of("patw0.dat"));
    std::filesystem::create_directory(drive.folder() / "VECTORS");
    pc.dos.set_variable("PATH", "C:\\VECTORS");
    drive.write("vectors/patw0.dat", good);
    EXPECT_THAT(run("/tests 7"),
                AllOf(Passes(), Prints("from: C:\\VECTORS\\patw0.dat"), Not(Prints("Building"))));

    const auto patched = [&](size_t offset, const std::string& bytes) {
        return std::string(good).replace(offset, bytes.size(), bytes);
    };
    std::string endless;
    // Four-byte units, each with its own number and then 1, both little-endian. 37008 / 4 = 9252
    // units, so the file has exactly the right size.
    for (uint16_t unit = 0; endless.size() < vector_file_size; ++unit)
        endless += {char(unit), char(unit >> 8), 1, 0};
    // The first version is one byte short. The others have the right length and must be refused
    // for their contents. {0, 0} makes a string of two NUL bytes.
    const std::string unsound[] = {good.substr(1), patched(0, "\xF0\xFF"), patched(6, {0, 0}),
                                   patched(0, good.substr(4, 2)), endless};
    for (const std::string& contents : unsound) {
        drive.write("vectors/patw0.dat", contents);
        // Only the write file is unsound, so the read file must still be used and not rebuilt.
        EXPECT_THAT(run("/tests 7"), AllOf(Passes(), Prints("Building write"), Not(Prints("Building read"))));
    }
}

TEST_F(Mpcheck, RemovesItsVectorFilesFromAFullDrive) {
    // The first amount holds one file and 100 bytes more, so space runs out at the second. The
    // other, 124016 bytes, would hold both files and still counts as too little. Neither file may
    // be left behind in either case.
    for (const uint32_t room : {vector_file_size + 100, 2 * vector_file_size + 50000}) {
        pc.dos.files.free_bytes = room;
        EXPECT_THAT(run("/tests 47"),
                    AllOf(Passes(), Prints("Not enough free space"), Prints("on the fly.\n")));
        EXPECT_FALSE(drive.has("patw0.dat") || drive.has("patr0.dat"));
    }
}

TEST_F(Mpcheck, PutsEverythingBackAfterCtrlBreak) {
    pc.console.press_ctrl_break_after("invoked with init int");
    bus.init_restarts_bios = false;
    EXPECT_THAT(run("/tests 46 /v"), ExitsWith(2));

    // With both caches off, while the program is over on the target.
    pc.cache.on_switch = [&] {
        // True only while the program itself runs on the target with that processor's caches off.
        // The hook stays in place for the runs of test 21 below.
        if (!pc.cache.enabled_on(1) && pc.running_index() == 1) pc.console.press_ctrl_break();
    };
    EXPECT_THAT(run("/tests 5 /v"), ExitsWith(2));
    EXPECT_EQ(pc.running_index(), 0);

    // The state in which the target's caches were found is not the one to give the current processor.
    allow_change("caches off on other processors");
    EXPECT_THAT(run("/tests 21"), ExitsWith(2));
    // The second run finds the target's caches already off, as the first left them, so the state
    // found there differs between the two.
    EXPECT_THAT(run("/tests 21 /v"), ExitsWith(2));
}

// The first processor waits in the halt loop while the program is over on the target. One that hangs there
// leaves the program, and DOS after it, on the target.
TEST_F(Mpcheck, EndsOnTheTargetWhenTheFirstProcessorHangsMeanwhile) {
    pc.cache.on_switch = [&] {
        if (!pc.cache.enabled_on(1) && pc.running_index() == 1) {
            // The hang comes before the key, so the first processor is already deaf when the
            // program tries to go back to it.
            bus.hang(0);
            pc.console.press_ctrl_break();
        }
    };
    allow_change("cache");  // the first processor's, which it left off
    EXPECT_THAT(run("/tests 5"), ExitsWith(2));
    EXPECT_EQ(pc.running_index(), 1);
    EXPECT_EQ(pc.console.error_output,
              "Processor 0 does not answer, so the program ends on processor 1\n"
              "Target processor 0 does not answer, so its caches stay off\n");
}

class MpcheckHungWithCachesOff : public Mpcheck, public testing::WithParamInterface<int> {};

// A hung processor still answers INIT, so every run wakes it and finds it hanging at the same place: in its
// first command, with its caches off.
TEST_P(MpcheckHungWithCachesOff, GivesUpOnTheTargetAtCtrlBreak) {
    pc.ports.on_write = [this](uint16_t port, uint32_t value) {
        if (port == 0x80 && value == command_loop_code && pc.running_index() == 1) bus.hang(1);
    };
    speed_up_time();
    pc.time_limit *= 10;  // test 3 waits 3000 s for its target
    allow_change("caches off on other processors");
    allow_change("local APIC 3 interrupts in service");  // it hangs before its end of interrupt
    const std::string test = std::to_string(GetParam());
    const RunResult whole = break_at_every_print("/tests " + test, [&] {
        // The caches go off only after the pattern line is printed. A key pressed earlier must end
        // the run without the message.
        const bool caches_were_off = pc.console.output.find("Pattern:") != std::string::npos;
        EXPECT_EQ(pc.console.error_output,
                  caches_were_off ? "Target processor 1 does not answer, so its caches stay off\n" : "");
        EXPECT_EQ(pc.running_index(), 0);
    });
    // Decimal digits serve here because the tests are 3, 5 and 6, which read the same in
    // hexadecimal.
    EXPECT_THAT(whole,
                FailsWith(sim::format("03D%02d001", GetParam()), "timeout waiting for target processor"));
}

INSTANTIATE_TEST_SUITE_P(, MpcheckHungWithCachesOff, testing::Values(3, 5, 6),
                         [](const auto& info) { return "Test" + std::to_string(info.param); });

// Verbose, so that a Ctrl-Break comes at every step of a round trip and of a hand-over. A target that has
// answered every time is trusted with the caches again.
TEST_F(Mpcheck, PutsBothProcessorsCachesBackAfterCtrlBreakAnywhere) {
    const RunResult whole = break_at_every_print("/tests 3 /v", [&] {
        EXPECT_EQ(pc.console.error_output, "");
        EXPECT_EQ(pc.running_index(), 0);
    });
    EXPECT_THAT(whole, Passes());
}

// Test 27 first, while the target still waits for its STARTUP.
TEST_F(Mpcheck, LeavesEveryTestOfTheTargetCleanlyAtCtrlBreak) {
    const RunResult whole = break_at_every_print("/tests 27,9,10,11,12,17,2,30,26,7", [&] {
        EXPECT_EQ(pc.console.error_output, "");
        EXPECT_EQ(pc.running_index(), 0);
    });
    EXPECT_THAT(whole, Passes());
}

// The waits for a target last up to 3000 s and make no DOS call of their own, so they look for the key.
TEST_F(Mpcheck, StopsWaitingForAHungTargetAtCtrlBreak) {
    pc.ports.on_write = [this](uint16_t port, uint32_t value) {
        if (port == 0x80 && value == command_loop_code && pc.running_index() == 1) bus.hang(1);
    };
    allow_change("caches off on other processors");
    allow_change("local APIC 3 interrupts in service");
    for (const int test : {3, 6, 7}) {
        sim::Time pressed;
        pc.console.when_printed("Pattern:", [&] {
            pc.console.press_ctrl_break();
            pressed = pc.clock.now();
        });
        EXPECT_THAT(run("/tests " + std::to_string(test)), ExitsWith(2)) << test;
        // Time is not sped up in this test, so the two seconds of simulated time are set against a
        // wait that could last 3000.
        EXPECT_LT(pc.clock.now() - pressed, 2 * sim::second) << test;
    }
}

// Verbose, so that the key comes at every step of a hand-over either way, also with the program on the
// target. Test 21 leaves the target's caches off on purpose.
TEST_F(Mpcheck, EndsOnTheFirstProcessorAfterCtrlBreakInAnyHandOver) {
    allow_change("caches off on other processors");
    // Test 22 switches the target's caches on and 21 switches them off. A break after 21 and
    // before the second 22 leaves them off, which the allowed change covers.
    break_at_every_print("/tests 22,21,22 /v", [&] {
        EXPECT_EQ(pc.console.error_output, "");
        EXPECT_EQ(pc.running_index(), 0);
    });
}

// Derives from ProgramTest directly, because the members of Mpcheck bind to an APIC bus and an MP
// table, and this board has neither.
class MpcheckOnABareBoard : public ProgramTest {
protected:
    MpcheckOnABareBoard() : ProgramTest("mpcheck", Fitted::nothing) { sample_package(); }
};

TEST_F(MpcheckOnABareBoard, FailsAndLeavesNoHaltLoop) {
    EXPECT_THAT(run("/tests 0"), ExitsWith(0xFF));
    // Without arguments the program runs its default tests, and none may pass. This fixture does
    // not allow a change to vector 60h, so a halt loop left there would count against the run.
    EXPECT_THAT(run(), AllOf(FailsWith("03D01001"), Not(Prints("PASSED"))));
}

}  // namespace

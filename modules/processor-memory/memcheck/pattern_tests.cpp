/*
 * Runs the kernels over extended memory and then over base memory, each test being described by
 * one PatternTest. run_pattern_test reads the parameters, gets the save buffers, lets the test
 * prepare its data and walks the extended ranges block by block. Base memory follows, with its
 * contents, the kernel and the data moved into extended memory meanwhile. The first failure ends a
 * test, and the ECC log is looked at only after everything else has passed. The buffers stay
 * allocated on return; the end-of-test routine frees them.
 */
#include <algorithm>

#include "common/flat_memory.h"
#include "common/patterns.h"
#include "modules/processor-memory/memcheck/dos_drivers.h"
#include "modules/processor-memory/memcheck/ecc_log.h"
#include "modules/processor-memory/memcheck/kernel_call.h"
#include "modules/processor-memory/memcheck/messages.h"
#include "modules/processor-memory/memcheck/settings.h"
#include "modules/processor-memory/memcheck/tests.h"

namespace {

constexpr uint32_t dword_bytes = 4;
// What one save buffer holds, overhang aside. A large block is saved in two halves, one to a
// buffer.
constexpr uint32_t small_block = 0x8000;
constexpr uint32_t large_block = 2 * small_block;
constexpr uint16_t values_shown = 10;

// What the test buffer holds while base memory is tested: the saved base memory, and behind it these.
constexpr uint32_t kernel_copy_offset = 0xA0000;
// The kernel copy before this has 64 KiB, from 0xA0000 to 0xB0000, and the table has the same up
// to the random data.
constexpr uint32_t pair_table_offset = 0xB0000;
constexpr uint32_t random_data_offset = 0xC0000;
constexpr uint32_t least_workspace = 0xC0000;

// One test as data. A test that leaves `test_range` null gets test_every_block, and one without
// `prepare` needs no data of its own.
struct PatternTest {
    Pattern pattern;
    uint32_t block_size;
    ParameterKind kind = ParameterKind::extended_and_base;
    // The kernel needs a size that is a multiple of this, and touches that many bytes beyond it.
    uint32_t size_unit = dword_bytes;
    uint32_t overhang = 0;
    // Makes the data that the kernel needs, and fills in `pattern` and the two fields behind this one.
    bool (*prepare)(PatternTest& test) = nullptr;
    uint32_t data_size = 0;
    uint32_t data_offset_in_workspace = 0;
    TestResult (*test_range)(const PatternTest& test, MemoryRange range) = nullptr;
};

// Linear addresses, because the kernel works on physical memory.
uint32_t save_buffers[2];

bool allocate_save_buffers(const PatternTest& test) {
    // An overhang of up to 3 bytes is given a whole dword, so a small block takes 0x8004 bytes.
    const uint16_t bytes = std::min(test.block_size, small_block) + (test.overhang ? dword_bytes : 0);
    save_buffers[0] = allocate_base_buffer(BaseBuffer::save, bytes).linear();
    if (save_buffers[0] == 0) return false;
    // The second buffer keeps its old address here, which does no harm: blocks of this size leave
    // the second save empty.
    if (test.block_size <= small_block) return true;
    save_buffers[1] = allocate_base_buffer(BaseBuffer::second_save, bytes).linear();
    return save_buffers[1] != 0;
}

// A parity error is reported alone; the log is then left unread.
TestResult run_and_report(const KernelCall& call) {
    return run_kernel_checking_parity(call) == test_passed ? report_kernel_errors() : test_failed;
}

// The block that is tested begins `shift` bytes below the one that is shown.
TestResult test_block(const PatternTest& test, uint32_t address, uint32_t size, uint32_t shift = 0) {
    kolmu_print(MSG_PROGRESS, "\rTesting extended memory 0x%8.8lx\r", address);
    const uint32_t start = address - shift;
    // A block of 0x10000 bytes is saved as 0x8000 and 0x8000, one of 0x8000 as 0x8000 and 0. The
    // overhang goes with the first save, so a test that has one must keep to small blocks.
    const uint32_t lower = std::min(size, small_block);
    return run_and_report({
        .pattern = test.pattern,
        .start = start,
        .size = size,
        .saves = {{start, save_buffers[0], lower + test.overhang},
                  {start + lower, save_buffers[1], size - lower}},
    });
}

TestResult test_every_block(const PatternTest& test, MemoryRange range) {
    for (uint32_t offset = 0; offset < range.size; offset += test.block_size) {
        // A size out of the CMOS may end inside a block.
        const uint32_t size = std::min(test.block_size, range.size - offset);
        // An overhang must stay inside the range.
        const bool last = offset + size == range.size;
        // With an overhang of 3, a range of 0x18000 bytes at 0x100000 is tested from 0x100000,
        // 0x107FFF and 0x10FFFD. The middle block is thereby unaligned, and the last one with its
        // overhang ends exactly at 0x118000.
        const uint32_t shift = offset == 0 || test.overhang == 0 ? 0 : last ? test.overhang : 1;
        if (test_block(test, range.start + offset, size, shift) != test_passed) return test_failed;
    }
    return test_passed;
}

TestResult test_halving_addresses(const PatternTest& test, MemoryRange range) {
    // Starts at half the end address and goes down: 15 MiB from 1 MiB up gives 8, 4, 2 and 1 MiB,
    // each with a different address line set. Halving the two parts separately keeps their sum
    // from overflowing. The start must not be 0, or the loop would not end; a range that starts
    // above half its end has nothing to test.
    for (uint32_t address = range.start / 2 + range.size / 2; address >= range.start; address /= 2) {
        if (test_block(test, address, dword_bytes) != test_passed) return test_failed;
    }
    return test_passed;
}

TestResult test_first_dword(const PatternTest& test, MemoryRange range) {
    return test_block(test, range.start, dword_bytes);
}

// Nothing, after a warning, when the test buffer is too small.
std::optional<uint32_t> find_workspace(uint32_t bytes) {
    const MemoryRange buffer = locate_test_buffer();
    // The next multiple of 16 above the start, even if the start is one already: 0x100000 gives
    // 0x100010. The bytes skipped count against the buffer, and an empty range fails the
    // comparison.
    const uint32_t workspace = (buffer.start & ~0xF) + 0x10;
    if (workspace - buffer.start + bytes <= buffer.size) return workspace;
    kolmu_print(MSG_DETAIL, "\rWARNING!  Skipping Base Memory Testing\n");
    kolmu_print(MSG_DETAIL, "Test requires %lu KB of XMS memory for storage during base memory testing\n",
                bytes / 1024);
    return {};
}

TestResult test_base_ranges(const PatternTest& test) {
    const auto workspace =
        find_workspace(std::max(least_workspace, test.data_offset_in_workspace + test.data_size));
    // Too little extended memory is no failure: the base test is left out and counts as passed.
    if (!workspace || !test_base_memory) return test_passed;

    // The data lies in base memory, which is about to be overwritten, so the kernel gets a copy of
    // the pattern that points into the workspace. A test without data moves 0 bytes.
    Pattern pattern = test.pattern;
    pattern.data = *workspace + test.data_offset_in_workspace;
    flat_move(test.pattern.data, pattern.data, test.data_size);
    clear_error_log();
    for (const MemoryRange& range : build_base_ranges()) {
        // Without this the subtraction below could wrap to a huge size. For 0x9FC00 bytes, an
        // overhang of 3 and a unit of 4 the kernel gets 0x9FBFC, and its overhang ends one byte
        // before the end of the range.
        if (range.size <= test.overhang) continue;
        kolmu_print(MSG_PROGRESS, "\rTesting base memory 0x%8.8lx ... Please wait\r", range.start);
        const KernelCall call = {
            .pattern = pattern,
            .start = range.start,
            .size = (range.size - test.overhang) / test.size_unit * test.size_unit,
            .saves = {{range.start, *workspace, range.size}},
            .relocation_address = *workspace + kernel_copy_offset,
        };
        if (run_and_report(call) != test_passed) return test_failed;
    }
    return test_passed;
}

// Takes its own copy of the test, because `prepare` fills in the pattern and the data fields.
TestResult run_pattern_test(PatternTest test) {
    if (mem_read_parameters(test.kind) != test_passed) return test_failed;
    // Mismatches left by an earlier test would otherwise be reported as this one's.
    clear_error_log();
    if (!allocate_save_buffers(test) || (test.prepare && !test.prepare(test))) return test_failed;

    const auto test_range = test.test_range ? test.test_range : test_every_block;
    for (const MemoryRange& range : extended_ranges()) {
        if (test_range(test, range) != test_passed) return test_failed;
    }
    if (test.kind != ParameterKind::extended_only && test_base_ranges(test) != test_passed)
        return test_failed;
    return check_for_new_ecc_events();
}

// Each pass begins 8 bytes further into the data.
bool prepare_random_data(PatternTest& test) {
    constexpr uint16_t paragraph = 16;
    // The last pass begins (random_patterns - 1) * 8 bytes in and still needs a whole block behind
    // that: 5 passes take 32 + 32768 = 32800 bytes. Together with the paragraph the length must
    // fit into 16 bits.
    const uint16_t length = (random_patterns - 1) * 8 + small_block;
    const FarPtr buffer = allocate_base_buffer(BaseBuffer::pattern_data, length + paragraph);
    if (!buffer) return false;
    const FarPtr data = buffer + paragraph;
    trace("Random data starts at %8.8lx\n", data.linear());
    trace("Random number seed = %4.4x\n", random_seed);
    fill_random_words(data, length / 2, random_seed);
    trace("The first ten random numbers are:\n");
    for (uint16_t i = 0; i < values_shown; ++i) trace("0x%4.4x\n", far_read_word(data + 2 * i));

    test.pattern = {kernel_random_copy, data.linear(), random_patterns};
    test.data_size = length;
    test.data_offset_in_workspace = random_data_offset;
    return true;
}

bool prepare_rom_walks(PatternTest& test) {
    const uint16_t length = pseudo_random_pairs * sizeof(RomWalk);
    const FarPtr table = allocate_base_buffer(BaseBuffer::pattern_data, length);
    if (!table) return false;
    trace("The first %u random numbers are:\n", std::min(pseudo_random_pairs, values_shown));
    RandomWords words(random_seed);
    // Each pair uses two random words, the offset first, since braces are evaluated from left to
    // right. The step lies between 1 and 63: 0x1234 is masked to 0x34 and becomes 0x35.
    for (uint16_t i = 0; i < pseudo_random_pairs; ++i) {
        // An odd step comes to every byte of the BIOS area.
        const RomWalk walk = {words.next(), static_cast<uint16_t>((words.next() & 0x3F) | 1)};
        far_copy(table + i * sizeof walk, to_far(&walk), sizeof walk);
        if (i < values_shown) trace("offset 0x%4.4x   step value 0x%4.4x\n", walk.offset, walk.step);
    }

    test.pattern = {kernel_rom_xor, table.linear(), pseudo_random_pairs};
    test.data_size = length;
    test.data_offset_in_workspace = pair_table_offset;
    return true;
}

}  // namespace

TestResult test_fixed_patterns() { return run_pattern_test({{kernel_fixed_patterns}, small_block}); }

TestResult test_address_in_address() { return run_pattern_test({{kernel_address_in_address}, small_block}); }

TestResult test_walking_ones() { return run_pattern_test({{kernel_walking_ones}, small_block}); }

TestResult test_march() { return run_pattern_test({{kernel_march}, large_block}); }

// Works on qwords, hence the unit of 8. The unit is applied to base ranges; a full 64 KiB block is
// a multiple of it as it stands.
TestResult test_inverted_address() {
    return run_pattern_test(
        {.pattern = {kernel_inverted_address}, .block_size = large_block, .size_unit = 8});
}

// One number serves as step and as size unit, so that the size holds whole steps: 8 tests every
// qword, 64 one qword in eight.
TestResult test_data_lines(uint32_t bytes_per_qword_tested) {
    return run_pattern_test({
        .pattern = {.kernel = kernel_data_lines, .step = bytes_per_qword_tested},
        .block_size = large_block,
        .size_unit = bytes_per_qword_tested,
    });
}

// The pattern is left empty here, since its address and count are known only once
// prepare_random_data has its buffer.
TestResult test_random_copy() {
    return run_pattern_test({
        .block_size = small_block,
        .kind = ParameterKind::random_copy,
        .overhang = 3,
        .prepare = prepare_random_data,
    });
}

TestResult test_rom_words() {
    return run_pattern_test({
        .block_size = large_block,
        .kind = ParameterKind::rom_words,
        .size_unit = 2,
        .prepare = prepare_rom_walks,
    });
}

// Four bytes at each address are enough, because it is the address that varies and not the data.
TestResult test_address_lines() {
    return run_pattern_test({
        .pattern = {kernel_fixed_patterns},
        .block_size = dword_bytes,
        .kind = ParameterKind::extended_only,
        .test_range = test_halving_addresses,
    });
}

// Touches one dword at the start of each extended range and leaves the rest of the range alone.
TestResult test_first_dwords() {
    return run_pattern_test({
        .pattern = {kernel_walking_ones},
        .block_size = dword_bytes,
        .kind = ParameterKind::extended_only,
        .test_range = test_first_dword,
    });
}

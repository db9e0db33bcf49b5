/*
 * Exercises block ranges of the test drives named in the package, either by reading them or by
 * writing data and comparing what comes back. test_disks collects the ranges of all drives, checks
 * them, then runs one test type over drive after drive and stops at the first failure. A range is
 * cut up by begin_transfer; sweep walks it in order, while the random test takes its starting
 * blocks from next_random_block. One TestData serves the whole run, so every drive is written with
 * the same four repeating bytes. Both ends of a range belong to it.
 */
#include "modules/storage/raidchk/disks.h"

#include <algorithm>

#include "common/ranges.h"
#include "modules/storage/raidchk/messages.h"
#include "modules/storage/raidchk/scsi.h"
#include "runtime/random.h"

namespace {

enum TestType : uint16_t { read_only = 0, write_in_order = 1, write_at_random = 2 };

// Sizes the array of ranges in test_disks, which refuses a larger count before it fills the array.
constexpr uint16_t most_test_drives = 12;
constexpr uint32_t progress_interval = 64000;
constexpr uint32_t default_pattern = 0xCCCCCC;

struct TestRange {
    uint16_t drive;
    uint32_t first;
    uint32_t last;
};

// What gets written: a word drawn from the seed, or else a pattern of three bytes.
class TestData {
public:
    explicit TestData(bool announce);

    // The four bytes that repeat through a transfer.
    uint32_t unit();

private:
    bool dac_seed_given_;
    uint16_t seed_ = 0;
    uint32_t pattern_ = default_pattern;
    // Empty until unit() first needs it, then kept, so all transfers of a run carry the same word.
    std::optional<uint16_t> random_word_;
};

// A seed takes precedence over a pattern: unit() looks at pattern_ only when no seed was given.
// Without either key the default pattern is written.
TestData::TestData(bool announce) {
    const auto tell = [&](const char* format, uint32_t value = 0) {
        if (announce) kolmu_print(MSG_DETAIL, format, value);
    };
    dac_seed_given_ = kolmu_param_int("SEED", seed_);
    tell(dac_seed_given_ ? "Seed is set at %x will ignore data pattern in CFG file\n"
                         : "No Seed Set for Testing \n",
         seed_);
    if (!kolmu_param_long("Data_Pattern", pattern_)) {
        tell("No Data Pattern detected using Random pattern \n");
    } else if (!dac_seed_given_) {
        tell("Data Pattern %6.0lx was found \n", pattern_);
    }
}

// Without a seed the pattern's low byte lands at both ends: 123456h gives 56341256h, which is the
// bytes 56 12 34 56 from the lowest up.
uint32_t TestData::unit() {
    if (!dac_seed_given_) {
        const uint8_t low = pattern_, middle = pattern_ >> 8, high = pattern_ >> 16;
        return low | high << 8 | middle << 16 | uint32_t{low} << 24;
    }
    if (!random_word_) {
        kolmu_print(MSG_DETAIL, "random generating \n\n\n");
        // Seeding is done once, because next_random_block draws from the same generator; seeding
        // for each transfer would restart its sequence every time.
        seed_random(seed_);
        random_word_ = random_number();
    }
    // Puts the word into both halves, so 1234h becomes 12341234h.
    return *random_word_ * 0x10001u;
}

// The copy runs upwards a byte at a time, and so repeats its own start.
void fill(FarPtr buffer, uint32_t unit) {
    far_write_dword(buffer, unit);
    far_copy(buffer + sizeof unit, buffer, transfer_size - sizeof unit);
}

// Shows the progress, and shortens the transfer where the range ends.
Transfer begin_transfer(const TestRange& range, uint32_t block) {
    const DriveAddress drive = range.drive;
    // Only a block that is an exact multiple of the interval shows progress, so a range that
    // starts elsewhere may show little or none.
    if (block % progress_interval == 0)
        kolmu_print(MSG_PROGRESS, "LBA addr. %8.0ld  ch/tg %2.2x\r", block, drive);
    // Counting the blocks after the first avoids an overflow: with block 0 and last FFFFFFFFh,
    // last - block + 1 would wrap to 0. When block equals last, the transfer is one block long.
    const uint16_t further_blocks = std::min<uint32_t>(range.last - block, transfer_blocks - 1);
    return {drive, block, static_cast<uint16_t>(further_blocks + 1)};
}

template <typename Step>
TestResult sweep(const TestRange& range, Step step) {
    // The loop has no condition of its own. The end is tested before block advances, since near
    // the top of the 32-bit range the addition could wrap to a low block and the sweep would go
    // on.
    for (uint32_t block = range.first;; block += transfer_blocks) {
        if (step(begin_transfer(range, block)) != test_passed) return test_failed;
        if (range.last - block < transfer_blocks) break;
    }
    kolmu_print(MSG_PROGRESS, "\n");
    return test_passed;
}

// Needs first <= last. The sum may wrap, which merely gives another starting value; division then
// brings it down to last or below, and random steps lift it to first or above. The + 1 rules out
// division by zero and steps of zero. An overshoot is folded back: in the range 100 to 103, block
// 110 becomes 100 + 10 % 4 = 102.
uint32_t next_random_block(const TestRange& range, uint32_t block) {
    block += uint32_t{random_number()} * random_number() - range.first + 1;
    while (block > range.last) block /= random_number() + 1;
    while (block < range.first) block += random_number() + 1;
    // The last step may have jumped right over a short range.
    if (block > range.last) block = range.first + (block - range.first) % (range.last - range.first + 1);
    return block;
}

TestResult read_range(const TestRange& range) {
    const FarBuffer buffer(transfer_size);
    if (!buffer) return report(failure::no_read_buffer);
    return sweep(range, [&](const Transfer& transfer) {
        if (scsi_read(transfer, buffer.start())) return test_passed;
        return report(failure::read, sense_lines().text(), transfer.drive);
    });
}

TestResult write_range(const TestRange& range, TestData& data, bool at_random) {
    const FarBuffer read_buffer(transfer_size);
    if (!read_buffer) return report(failure::no_read_back_buffer);
    const FarBuffer write_buffer(transfer_size);
    if (!write_buffer) return report(failure::no_write_buffer);

    const auto write_and_compare = [&](const Transfer& transfer) {
        fill(write_buffer.start(), data.unit());
        if (!scsi_write(transfer, write_buffer.start()))
            return report(failure::write, at_random ? sense_lines().text() : "", transfer.drive);
        // What the last read left behind must not pass for this one's data.
        fill(read_buffer.start(), ~data.unit());
        // Only the blocks transferred are compared. After a shortened transfer the rest of the
        // read buffer still holds the complement and could not match.
        const bool good = scsi_read(transfer, read_buffer.start(), read_back_id) &&
                          far_equal(read_buffer.start(), write_buffer.start(), transfer.blocks * block_size);
        return good ? test_passed : report(failure::read_back, sense_lines().text(), transfer.drive);
    };
    if (!at_random) return sweep(range, write_and_compare);

    seed_random_from_time();
    uint32_t block = range.first;
    // Makes last / transfer_blocks + 1 passes, a number that does not depend on first. As the
    // blocks are drawn at random, some may be written repeatedly and others not at all.
    for (uint32_t pass = 0; pass <= range.last / transfer_blocks; ++pass) {
        block = next_random_block(range, block);
        if (write_and_compare(begin_transfer(range, block)) != test_passed) return test_failed;
    }
    return test_passed;
}

// The chain stops at the first missing key, so only that one is reported. Drive 3 is described by
// dac_test_drive_03, dac_begin_lba_03 and dac_end_lba_03.
bool read_range_keys(int number, TestRange& range) {
    return require(ShortText("dac_test_drive_%2.2d", number), range.drive, failure::no_test_drive_key,
                   number) &&
           require(ShortText("dac_begin_lba_%2.2d", number), range.first, failure::no_first_block_key,
                   number) &&
           require(ShortText("dac_end_lba_%2.2d", number), range.last, failure::no_last_block_key, number);
}

// Holds a range against the drive's last block, which READ CAPACITY gives.
TestResult check_range(int number, const TestRange& range) {
    dac_start_unit(range.drive);
    const auto last_block = scsi_read_last_block(range.drive);
    if (!last_block) return report(failure::read_capacity, number);
    if (range.last > *last_block) return report(failure::last_block_beyond_drive, range.drive, *last_block);
    // The size is worked out in 64 bits, because a last block of FFFFFFFFh means 2^32 blocks,
    // which would wrap to 0 in 32.
    if (!span_fits(range.first, range.last, uint64_t{*last_block} + 1))
        return report(failure::first_block_beyond_last, range.drive);
    return test_passed;
}

TestResult test_disk(const TestRange& range, uint16_t type, TestData& data) {
    switch (type) {
        case read_only: return read_range(range);
        case write_in_order:
        case write_at_random: return write_range(range, data, type == write_at_random);
        // An unknown type comes to light only here, after the ranges have been checked but before
        // any transfer.
        default: return report(failure::bad_test_type);
    }
}

}  // namespace

TestResult test_disks() {
    uint16_t count, type;
    if (!require("dac_test_drives", count, failure::no_test_drives_key)) return test_failed;
    kolmu_print(MSG_PROGRESS, "The number of Test Drives is %x \n", count);
    if (count < 1 || count > most_test_drives) return report(failure::bad_test_drives);
    if (!require("DAC_Test_Type", type, failure::no_test_type_key)) return test_failed;
    kolmu_print(MSG_DETAIL, "TEST TYPE = %d \n", type);
    TestData data(type != read_only);

    TestRange ranges[most_test_drives];
    for (int number = 0; number < count; ++number) {
        if (!read_range_keys(number, ranges[number])) return test_failed;
    }
    // Every range is checked before the first drive is written.
    for (int number = 0; number < count; ++number) {
        if (check_range(number, ranges[number]) != test_passed) return test_failed;
    }
    for (int number = 0; number < count; ++number) {
        if (test_disk(ranges[number], type, data) != test_passed) return test_failed;
    }
    return test_passed;
}

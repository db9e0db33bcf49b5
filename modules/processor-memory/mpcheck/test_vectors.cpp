/*
 * Splits the buffer into random runs that together cover each unit exactly once, in one list for
 * writes and one for reads. build_vectors fills both lists, from numbered files when these are
 * valid and otherwise at random. make_vector_files switches to building and saving, reads every
 * file back to check it, and deletes the files if that fails or the drive is nearly full. A run of
 * length 0 ends a list, and building and checking share the used_units bitmap, which each clears
 * first.
 */
#include "modules/processor-memory/mpcheck/test_vectors.h"

#include "modules/processor-memory/mpcheck/messages.h"
#include "runtime/file.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/text.h"

namespace {

constexpr uint16_t list_capacity = 9252;
constexpr uint16_t list_bytes = list_capacity * sizeof(TestVector);
constexpr uint16_t longest_run = 114;
constexpr uint16_t last_unit = buffer_size - 1;
constexpr uint16_t no_unit = buffer_size;
constexpr uint32_t least_free_space = 60000;

struct VectorList {
    const char* file_format;
    const char* building_line;
    const char* verbose_line;
    FarPtr entries;
    uint16_t next_file_to_read;
    uint16_t next_file_to_write;

    TestVector at(uint16_t index) const {
        // The start is in the low word and the length in the high one: start 0x12 with length 3 is
        // 0x00030012.
        const uint32_t packed = far_read_dword(entries + index * sizeof(TestVector));
        return {static_cast<uint16_t>(packed), static_cast<uint16_t>(packed >> 16)};
    }
    void set(uint16_t index, TestVector run) const {
        far_write_dword(entries + index * sizeof(TestVector), run.length << 16 | run.start);
    }
};

VectorList lists[] = {
    {"patw%d.dat", "Building write vectors                  \r", "building writes           \n"},
    {"patr%d.dat", "Building read vectors                   \r", "building reads           \n"},
};

bool generate_files;
// One bit for each unit: unit 10 is bit 2 of byte 1.
uint8_t used_units[(buffer_size + 7) / 8];

void free_all_units() { memset(used_units, 0, sizeof used_units); }

bool is_used(uint32_t unit) { return used_units[unit / 8] >> unit % 8 & 1; }

// False when the unit belongs to a run already, or lies outside the buffer.
bool take_unit(uint32_t unit) {
    if (unit >= buffer_size || is_used(unit)) return false;
    used_units[unit / 8] |= 1 << unit % 8;
    return true;
}

// Takes the nearest free unit from a random place, turning round at the buffer's ends.
uint16_t pick_start(bool& upward) {
    uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) unit = unit << 8 | random_number() % 256;
    unit %= buffer_size;
    upward = random_number() % 2;
    // The walk passes only used units. The first end turns it round, and reaching the second means
    // that it has crossed the whole buffer without finding a free one. The caller gets the final
    // direction, so a run grows away from the used units just crossed.
    for (int ends_reached = 0; is_used(unit);) {
        if (unit != (upward ? last_unit : 0)) {
            unit += upward ? 1 : -1;
        } else if (++ends_reached == 2) {
            return no_unit;
        } else {
            upward = !upward;
        }
    }
    take_unit(unit);
    return unit;
}

// The first unit must be taken already. The run stops early at a used unit or at the buffer's end,
// so it may be shorter than wanted. Growing down from 50 to a length of 3 takes 49 and 48 and
// leaves start at 48.
TestVector grow_run(uint16_t first_unit, bool upward) {
    const uint16_t wanted = random_number() % longest_run + 1;
    TestVector run = {first_unit, 1};
    // Below unit 0, start - 1 wraps to a huge number, which take_unit refuses.
    for (; run.length < wanted && take_unit(upward ? run.start + run.length : run.start - 1); ++run.length) {
        if (!upward) --run.start;
    }
    return run;
}

bool in_range(TestVector run) {
    // The sum is widened because 16 bits could wrap: 65535 + 114 would become 113 and seem to fit.
    return run.length > 0 && run.length <= longest_run && uint32_t{run.start} + run.length <= buffer_size;
}

void build_list(const VectorList& list) {
    kolmu_print(MSG_PROGRESS, list.building_line);
    trace("clear bit arrays\n");
    free_all_units();
    trace(list.verbose_line);
    // Each round takes at least one unit, so the loop ends, and it ends only when no unit is free:
    // the finished list covers the whole buffer.
    for (uint16_t count = 0;; ++count) {
        bool upward;
        const uint16_t start = pick_start(upward);
        if (start == no_unit) return;
        const TestVector run = grow_run(start, upward);
        if (!in_range(run)) fail_run(Error::run_out_of_range, run.start, run.length);
        // There must be room for the run and the end mark after it: the last run that fits has
        // index 9250, with its mark at 9251.
        if (count + 2 > list_capacity) {
            kolmu_print(MSG_ERROR, "write log over flow %x\n", count);
            exit_program(test_failed);
        }
        list.set(count, run);
        // Marking the end after every run also cuts off whatever an earlier, longer list left
        // behind.
        list.set(count + 1, {});
    }
}

// A file may hold anything, and its runs become addresses to write to.
bool covers_buffer_once(const VectorList& list) {
    free_all_units();
    uint32_t total = 0;
    for (uint16_t index = 0; index < list_capacity; ++index) {
        const TestVector run = list.at(index);
        // No unit can have been counted twice, so a total equal to the buffer's size means that
        // none is missing.
        if (run.length == 0) return total == buffer_size;
        if (!in_range(run)) return false;
        for (uint16_t i = 0; i < run.length; ++i) {
            if (!take_unit(run.start + i)) return false;
        }
        total += run.length;
    }
    // A list that fills its capacity without an end mark is refused, since its readers would run
    // past it.
    return false;
}

bool read_vector_file(const VectorList& list, uint16_t number) {
    char path[path_size];
    if (!search_path(ShortText(list.file_format, number), path)) path[0] = '\0';
    kolmu_print(MSG_PROGRESS, "Reading test vectors from: %s          \r", path);
    File file = File::open(path);
    // This overwrites the list in memory even if the file turns out to be bad, so after a failure
    // the list must be built anew before use.
    const int bytes = file.read(list.entries, list_bytes);
    file.close();
    return bytes == list_bytes && covers_buffer_once(list);
}

// A file that a full drive has cut short is found out when it is read.
void write_vector_file(VectorList& list) {
    File file = File::create(ShortText(list.file_format, list.next_file_to_write));
    if (!file.is_open()) return;
    file.write(list.entries, list_bytes);
    file.close();
    // The number advances only when the file could be created, so a failed attempt leaves it for
    // the next one.
    ++list.next_file_to_write;
}

void allocate(VectorList& list) {
    list.entries = far_alloc(list_bytes);
    if (!list.entries) fail_run(Error::no_room_for_vectors);
    far_fill(list.entries, 0, list_bytes);
}

bool write_and_validate(uint16_t first_file, uint8_t patterns) {
    for (int pattern = 0; pattern < patterns; ++pattern) {
        kolmu_print(MSG_PROGRESS, "Building test pattern #%d                \r", pattern);
        build_vectors();
        kolmu_print(MSG_PROGRESS, "Validating test pattern #%d              \r", pattern);
        for (const VectorList& list : lists) {
            // build_vectors has just written this number, provided that every file so far could be
            // created. If one could not, the numbers no longer match.
            if (!read_vector_file(list, first_file + pattern)) return false;
        }
    }
    return true;
}

bool drive_has_room_left() {
    const uint32_t bytes = free_disk_space();
    if (bytes >= least_free_space) return true;
    kolmu_print(MSG_PROGRESS, "\nNot enough free space left on device. %ld bytes\n", bytes);
    return false;
}

}  // namespace

// The lists must have been built first. The index is not checked, so callers have to stop at the
// run of length 0.
TestVector write_vector(uint16_t index) { return lists[0].at(index); }

TestVector read_vector(uint16_t index) { return lists[1].at(index); }

void build_vectors() {
    for (VectorList& list : lists) {
        if (!list.entries) allocate(list);
        // The file number advances even when reading fails, so one bad file costs only its own
        // pattern and the next call tries the following number.
        if (!generate_files && read_vector_file(list, list.next_file_to_read++)) continue;
        build_list(list);
        if (generate_files) write_vector_file(list);
    }
}

void make_vector_files(uint8_t patterns) {
    generate_files = true;
    // Taken before building, which advances the number.
    const uint16_t first_file = lists[0].next_file_to_write;
    const bool written = write_and_validate(first_file, patterns);
    // The space is checked after writing, so it is what the files have left over. It is checked
    // first here so that its message appears even when validation has failed.
    if (drive_has_room_left() && written) return;

    // Deletes from 0, so files of earlier calls go too: with a first file of 2 and 3 patterns,
    // numbers 0 to 4 of both lists.
    for (int number = 0; number < first_file + patterns; ++number) {
        for (const VectorList& list : lists) delete_file(ShortText(list.file_format, number));
    }
    kolmu_print(MSG_DETAIL,
                "There was not enough space on the current device to pre-generate\n"
                "the test vectors. Test time will be increased because the test patterns\n"
                "will be generated on the fly.\n");
}

#include "modules/storage/iopcheck/retention.h"

#include "common/flat_memory.h"
#include "common/parameters.h"
#include "modules/storage/iopcheck/memory_tests.h"
#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/qdm.h"
#include "modules/storage/iopcheck/x470.h"
#include "runtime/file.h"
#include "runtime/random.h"
#include "runtime/text.h"

namespace {

constexpr char sram_file[] = "c:\\sramdata.tmp";
constexpr char dram_file[] = "c:\\dramdata.tmp";
constexpr uint16_t dram_file_value = 0xFFFF;

// What a run does with the carry-over file it finds.
enum class Phase : uint8_t { write, verify, unusable };

struct CarryOver {
    Phase phase = Phase::write;
    uint32_t value = 0;
};

// A whole carry-over is its hex digits and a line end, and nothing after them; a write cut short leaves less.
std::optional<uint32_t> whole_carry_over(const char* text, int length) {
    const char* end = text;
    const auto value = scan_digits(end, 16);
    if (!value || *end != '\n' || end + 1 != text + length) return {};
    return value;
}

// The file that becomes the carry-over, from before the memory is written until it is whole. DOS makes up its
// name, so it is no user's file and no run takes it for a carry-over; only the rename at the end gives it the
// carry-over's name. DOS marks it hidden and system as it makes it, so that a cut before the rename leaves a
// file that the next run can tell for ours. The path holds the folder alone until DOS has made the file.
constexpr char carry_over_folder[] = "c:\\";
constexpr char made_up_names[] = "c:\\*";  // DOS makes up names without an extension
constexpr uint8_t carry_over_mark = attribute_hidden | attribute_system;
// So many files that cut runs left are removed in one run at most; more are never left by one run each.
constexpr int most_cut_files = 4;

// A marked file whose bytes are a carry-over's start, or all of it: hex digits, then perhaps the line end.
bool is_cut_carry_over(const char* path) {
    File file = File::open(path);
    char text[12];
    const int length = file.read(text, sizeof text);
    file.close();
    if (length < 0 || length >= static_cast<int>(sizeof text)) return false;
    for (int index = 0; index < length; ++index) {
        const bool last = index == length - 1;
        const bool digit =
            is_digit(text[index]) || (to_upper(text[index]) >= 'A' && to_upper(text[index]) <= 'F');
        if (!digit && !(last && index > 0 && text[index] == '\n')) return false;
    }
    return true;
}

// Deletes what runs cut by the power left of their carry-over files under made-up names. Nothing is deleted
// while DOS keeps the search: that would disturb it.
void remove_cut_carry_overs() {
    char names[most_cut_files][13];
    int count = 0;
    for (const char* name = find_first_file(made_up_names, carry_over_mark);
         name != nullptr && count < most_cut_files; name = find_next_file()) {
        char path[path_size];
        if ((found_file_attributes() & ~attribute_archive) == carry_over_mark &&
            copy_text(path, carry_over_folder) && append_text(path, name) && is_cut_carry_over(path))
            copy_text(names[count++], name);
    }
    for (int index = 0; index < count; ++index) {
        char path[path_size];
        if (copy_text(path, carry_over_folder) && append_text(path, names[index])) delete_file(path);
    }
}

// Takes the file that a first run left, if there is one: it is removed whatever it holds, and only a whole
// one is verified. The first-run switch makes the run write anew all the same.
CarryOver take_carry_over(const char* path, const char* first_run_switch) {
    remove_cut_carry_overs();
    File file = File::open(path);
    if (!file.is_open()) return {};
    char line[16] = {};
    const int length = file.read(line, sizeof line - 1);
    file.close();
    delete_file(path);
    if (find_switch(first_run_switch)) return {};
    const auto value = whole_carry_over(line, length);
    return value ? CarryOver{Phase::verify, *value} : CarryOver{Phase::unusable};
}

struct {
    char path[path_size] = "";
    File file;
} scratch;

// Before the memory is written: a run that cannot leave its file must not spend the memory's contents. The
// carry-over's name must be free for the rename, and the drive must take a new file.
bool begin_carry_over(const char* path) {
    if (!name_in_use(path)) {
        copy_text(scratch.path, carry_over_folder);
        scratch.file = File::create_unique(scratch.path, carry_over_mark);
        if (scratch.file.is_open()) return true;
        scratch.path[0] = '\0';
    }
    report_test_error(Error::file_access, path);
    return false;
}

// Once the memory holds what the file describes: the file is written whole, and only then named.
bool finish_carry_over(const char* path, uint16_t value) {
    const ShortText line("%X\n", value);
    const bool written = scratch.file.write(line.text(), strlen(line));
    if (scratch.file.close() && written && rename_file(scratch.path, path)) {
        scratch.path[0] = '\0';
        // Under its own name the carry-over is an ordinary file; a cut before this leaves it hidden, and
        // still taken by its name.
        set_file_attributes(path, 0);
        return true;
    }
    remove_unfinished_carry_over();
    report_test_error(Error::file_access, path);
    return false;
}

// The dwords that end a 256-byte page are left out: SRAM sizing writes to some of them.
template <typename Step>
TestResult for_each_sram_dword(Range range, Step step) {
    for (uint32_t offset = range.start; offset < range.end; offset += 4) {
        if ((offset & 0xFF) != 0xFC && step(offset) != test_passed) return test_failed;
    }
    kolmu_print(MSG_PROGRESS, "\n");
    return test_passed;
}

TestResult write_sram(Range range, uint8_t pattern) {
    return for_each_sram_dword(range, [=](uint32_t offset) {
        kolmu_print(MSG_PROGRESS, " \rWriting Pattern %02Xh to QDM SRAM location %04Xh", pattern, offset);
        linear_write_dword(sram_base + offset, pattern);
        const uint8_t actual = linear_read_dword(sram_base + offset);
        if (actual == pattern) return test_passed;
        kolmu_print(MSG_PROGRESS, "\n");
        return report_test_error(Error::memory, "SRAM", offset, pattern, actual);
    });
}

TestResult verify_sram(Range range, uint8_t pattern) {
    return for_each_sram_dword(range, [=](uint32_t offset) {
        kolmu_print(MSG_PROGRESS, " \rVerifying Pattern %02Xh at QDM SRAM location %04Xh", pattern, offset);
        const uint32_t actual = linear_read_dword(sram_base + offset);
        if ((actual & 0xFF) == pattern) return test_passed;
        return report_test_error(Error::memory, "SRAM", offset, pattern, actual);
    });
}

}  // namespace

void remove_unfinished_carry_over() {
    scratch.file.close();
    if (*file_name_of(scratch.path) != '\0') delete_file(scratch.path);
    scratch.path[0] = '\0';
}

TestResult test_sram_retention() {
    const auto range = prepare_sram();
    if (!range) return test_failed;
    const CarryOver carried = take_carry_over(sram_file, "/SFIRST");
    if (carried.phase == Phase::unusable) return report_test_error(Error::file_access, sram_file);
    if (carried.phase == Phase::verify) return verify_sram(*range, carried.value);

    seed_random_from_time();
    const uint8_t pattern = random_number();
    if (!begin_carry_over(sram_file)) return test_failed;
    if (write_sram(*range, pattern) != test_passed) {
        remove_unfinished_carry_over();
        return test_failed;
    }
    return passed_if(finish_carry_over(sram_file, pattern));
}

TestResult test_dram_retention() {
    const auto range = prepare_dram();
    if (!range) return test_failed;
    const Phase phase = take_carry_over(dram_file, "/DFIRST").phase;
    if (phase == Phase::unusable) return report_test_error(Error::file_access, dram_file);
    if (phase == Phase::verify) {
        if (verify_dram(*range, "Battery DRAM") != test_passed) return test_failed;
    } else {
        if (!begin_carry_over(dram_file)) return test_failed;
        write_dram(*range);
        if (!finish_carry_over(dram_file, dram_file_value)) return test_failed;
    }
    return qdm_module_bit0(phase == Phase::verify);
}

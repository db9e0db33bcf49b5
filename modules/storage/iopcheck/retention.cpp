#include "modules/storage/iopcheck/retention.h"

#include "common/flat_memory.h"
#include "common/parameters.h"
#include "modules/storage/iopcheck/memory_tests.h"
#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/qdm.h"
#include "modules/storage/iopcheck/x470.h"
#include "runtime/file.h"
#include "runtime/file_replacement.h"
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

// Takes the file that a first run left, if there is one: it is removed whatever it holds, and only a whole
// one is verified. The first-run switch makes the run write anew all the same.
CarryOver take_carry_over(const char* path, const char* first_run_switch) {
    // A carry-over that a cut run left half renamed is put in place, and one it left unfinished removed.
    recover_replaced_file(path);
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

// The safe replace gives the file its name only once it is whole, and the next run removes what a cut leaves
// of it. No library call is made meanwhile, so nothing ends the run half way.
bool write_carry_over(const char* path, const char* line) {
    FileReplacement replacement(path);
    return replacement.file().write(line, strlen(line)) && replacement.commit();
}

// Makes what the carry-over will need, and removes it again at once: Ctrl-Break waits while a replacement is
// under way, and must not wait for the memory.
bool can_write_carry_over(const char* path) {
    const FileReplacement replacement(path);
    return replacement.file().is_open();
}

// Before the memory is written: a run that cannot leave its file must not spend the memory's contents.
bool can_leave_carry_over(const char* path) {
    if (can_write_carry_over(path)) return true;
    report_test_error(Error::file_access, path);
    return false;
}

// Only once the memory holds what the file describes.
bool leave_carry_over(const char* path, uint16_t value) {
    if (write_carry_over(path, ShortText("%X\n", value))) return true;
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

TestResult test_sram_retention() {
    const auto range = prepare_sram();
    if (!range) return test_failed;
    const CarryOver carried = take_carry_over(sram_file, "/SFIRST");
    if (carried.phase == Phase::unusable) return report_test_error(Error::file_access, sram_file);
    if (carried.phase == Phase::verify) return verify_sram(*range, carried.value);

    seed_random_from_time();
    const uint8_t pattern = random_number();
    if (!can_leave_carry_over(sram_file) || write_sram(*range, pattern) != test_passed) return test_failed;
    return passed_if(leave_carry_over(sram_file, pattern));
}

TestResult test_dram_retention() {
    const auto range = prepare_dram();
    if (!range) return test_failed;
    const Phase phase = take_carry_over(dram_file, "/DFIRST").phase;
    if (phase == Phase::unusable) return report_test_error(Error::file_access, dram_file);
    if (phase == Phase::verify) {
        if (verify_dram(*range, "Battery DRAM") != test_passed) return test_failed;
    } else {
        if (!can_leave_carry_over(dram_file)) return test_failed;
        write_dram(*range);
        if (!leave_carry_over(dram_file, dram_file_value)) return test_failed;
    }
    return qdm_module_bit0(phase == Phase::verify);
}

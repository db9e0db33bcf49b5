// Test 8: a file through DOS, and its copy through the command interpreter.

#include "common/patterns.h"
#include "modules/storage/dskchk/dos_files.h"
#include "modules/storage/dskchk/settings.h"
#include "modules/storage/dskchk/tests.h"
#include "runtime/command.h"
#include "runtime/text.h"

namespace {

constexpr uint16_t test_file_bytes = 4096;

// An error shows four bytes, also from the last word.
uint8_t written_data[test_file_bytes + 2];
uint8_t read_data[test_file_bytes + 2];

// The names go on the interpreter's command line, where these would change what the command does.
bool is_plain_name(const char* name) {
    for (; *name != '\0'; ++name) {
        if (static_cast<uint8_t>(*name) <= ' ' || find_character("|<>&;,=+/\"%^*?", *name)) return false;
    }
    return true;
}

TestResult hd_compare_file() {
    const FarPtr difference = compare_words(to_far(read_data), to_far(written_data), test_file_bytes);
    if (!difference) return test_passed;
    const uint16_t offset = difference.offset - near_offset(read_data);
    const uint8_t* want = written_data + offset;
    const uint8_t* got = read_data + offset;
    return report_test_error(Error::file_miscompare, offset, want[0], want[1], want[2], want[3], got[0],
                             got[1], got[2], got[3]);
}

enum class ReadBack { same, not_opened, different };

// Failures that do not stop the test go into `result`.
ReadBack read_back(const char* name, TestResult& result) {
    trace("Open %s for reading.\n", name);
    const File file = File::open(name);
    if (!file.is_open()) {
        result = report_file_error(Error::file_open, name);
        return ReadBack::not_opened;
    }
    trace("Read data from %s.\n", name);
    memset(read_data, 0, sizeof read_data);
    result |= read_file(file, name, to_far(read_data), test_file_bytes);
    trace("Close %s after reading.\n", name);
    result |= close_file(file, name);
    trace("Compare read buffer to write buffer.\n");
    return hd_compare_file() == test_passed ? ReadBack::same : ReadBack::different;
}

}  // namespace

TestResult check_dos_files() {
    const char* const first = settings.astf_file1;
    const char* const second = settings.astf_file2;
    for (const char* name : {first, second}) {
        if (!is_plain_name(name)) return report_test_error(Error::file_open, name, "Invalid file name");
    }
    char copy_command[longest_command + 1];
    if (!format_text(copy_command, "copy %s %s >nul", first, second)) {
        return report_test_error(Error::file_open, second, "File names too long");
    }

    fill_random_words(to_far(written_data), test_file_bytes / 2, test_seed());
    trace("Create and open %s for writing.\n", first);
    const File file = File::create(first);
    if (!file.is_open()) return report_file_error(Error::file_open, first);
    trace("Write data to %s.\n", first);
    TestResult result = write_file(file, first, to_far(written_data), test_file_bytes);
    trace("Close %s after writing.\n", first);
    result |= close_file(file, first);
    if (read_back(first, result) == ReadBack::different) return test_failed;

    // A file left by an earlier run would pass for the copy, or make the interpreter wait for an answer.
    trace("Copy %s to %s.\n", first, second);
    delete_file(second);
    run_command(copy_command);
    if (read_back(second, result) != ReadBack::same) return test_failed;

    for (const char* name : {first, second}) {
        if (!delete_file(name)) result = report_test_error(Error::file_delete, name);
    }
    trace(blank_progress_line);
    return result;
}

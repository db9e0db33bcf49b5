#include "platform/kolmu/executive.h"

#include "platform/kolmu/command_line.h"
#include "platform/kolmu/console.h"
#include "platform/kolmu/package.h"
#include "runtime/text.h"

namespace {

uint8_t plan[256];
size_t planned;
size_t handed_out;
bool dropped[256];
bool error_noted[256];

std::optional<uint32_t> scan_test_number(const char*& text) {
    while (is_blank(*text)) ++text;
    const auto number = scan_digits(text, 10);
    while (is_blank(*text)) ++text;
    return number < end_of_tests ? number : std::nullopt;
}

// Numbers and ranges with commas between them: "0,2,5-9".
bool parse_plan(const char* list) {
    for (;; ++list) {
        const auto first = scan_test_number(list);
        const auto last = *list == '-' ? scan_test_number(++list) : first;
        if (!first || !last || *last < *first || planned + (*last - *first) >= sizeof plan) return false;
        for (uint32_t test = *first; test <= *last; ++test) plan[planned++] = test;
        if (*list != ',') return *list == '\0';
    }
}

}  // namespace

void plan_tests() {
    const char* from_switch = switch_value("/tests");
    const char* list = from_switch ? from_switch : find_parameter("tests");
    if (parse_plan(list ? list : "0")) return;
    planned = 0;
    abort_run("%s: \"%s\" is not a list of test numbers from 0 to 126, such as 0,2,5-9",
              from_switch ? "/tests" : "the package's tests key", list);
}

uint8_t next_test() {
    check_for_ctrl_break();
    while (handed_out < planned) {
        const uint8_t test = plan[handed_out++];
        if (!dropped[test]) return test;
        print_line("Test %u: SKIPPED", test);
    }
    return end_of_tests;
}

void drop_test(uint8_t test) { dropped[test] = true; }

void note_error(uint8_t test) { error_noted[test] = true; }

// A listing ends with a result that is neither verdict; it has failed only if it reported an error.
void show_result(uint8_t test, TestResult result) {
    const bool failed = result == test_failed || (result != test_passed && error_noted[test]);
    if (!failed && error_noted[test]) print_line("Note: test %u reported an error", test);
    error_noted[test] = false;
    print_line("Test %u: %s", test, failed ? "FAILED" : "PASSED");
}

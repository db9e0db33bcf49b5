/*
 * Helpers for runs that must be refused: matchers for their output, and a run that compares the
 * drive before and after. The comparison rests on drive_contents(), which turns the folder into a
 * map from relative name to bytes.
 */
#include "tests/support/refused_settings.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

MATCHER(HasNoTestResult, "has no test result") {
    return arg.output.find(": PASSED\n") == std::string::npos &&
           arg.output.find(": FAILED\n") == std::string::npos;
}

}  // namespace

std::map<std::string, std::string> drive_contents(const Drive& drive) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(drive.folder())) {
        const std::string name = fs::relative(entry.path(), drive.folder());
        // The slash keeps a directory apart from a file of the same name, and the entry makes even
        // an empty directory count as a change.
        if (!entry.is_regular_file()) {
            contents[name + "/"] = "";
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        contents[name] = {std::istreambuf_iterator<char>(file), {}};
    }
    return contents;
}

testing::Matcher<RunResult> EndsBeforeAnyTest(const std::string& text) {
    return AllOf(ExitsWith(0xFF), Prints(text), HasNoTestResult());
}

void PrintTo(const RefusedSetting& setting, std::ostream* out) {
    *out << setting.arguments;
    if (!setting.package_lines.empty()) *out << " with \"" << setting.package_lines << "\"";
}

std::string bare_switch_error(const std::string& switch_name) {
    return "The \"" + switch_name + "\" switch needs a value.\n";
}

// The first loop finds new and changed entries, the second those that are gone. ADD_FAILURE does
// not stop the test, so one run reports every difference and the caller still gets its result to
// check.
RunResult ProgramTest::run_leaving_drive(const std::string& arguments) {
    const auto found = drive_contents(drive);
    RunResult result = run(arguments);
    const auto left = drive_contents(drive);
    for (const auto& [name, contents] : left) {
        if (!found.contains(name))
            ADD_FAILURE() << arguments << " left a new \"" << name << "\" on drive C:";
        else if (found.at(name) != contents)
            ADD_FAILURE() << arguments << " changed \"" << name << "\"";
    }
    for (const auto& [name, contents] : found) {
        if (!left.contains(name)) ADD_FAILURE() << arguments << " removed \"" << name << "\" from drive C:";
    }
    return result;
}

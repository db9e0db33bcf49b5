/*
 * Runs a program on a simulated PC and turns the run into an exit code and an output that the
 * matchers judge. The runs go through run_on, which compares the board's state before and after
 * and fails the test on a change that was not allowed. The sweep and the disk cut work by hooks on
 * pc that outlast a run, so they have to be cleared before an ordinary run follows:
 * cut_replacements relies on the test calling mend_disk.
 */
#include "tests/support/fixture.h"

namespace {

bool contains(const RunResult& result, const std::string& text) {
    return result.output.find(text) != std::string::npos;
}

MATCHER(PassesCleanly, "passes") {
    return arg.exit_code == 0 && contains(arg, ": PASSED\n") && !contains(arg, ": FAILED\n") &&
           !contains(arg, "Standard Error Code") && !contains(arg, "reported an error");
}

MATCHER_P(FailsWithCode, code, "fails with " + code) {
    return (contains(arg, ": FAILED\n") || arg.exit_code == 0xFF) && contains(arg, "= " + code);
}

}  // namespace

std::vector<std::string> error_codes(const std::string& output) {
    static const std::string mark = "Standard Error Code = ";
    std::vector<std::string> codes;
    // The search resumes one character on, so repeated codes are listed again, in the order of the
    // output.
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        codes.push_back(output.substr(at + mark.size(), 8));
    return codes;
}

void PrintTo(const RunResult& result, std::ostream* out) {
    constexpr size_t most_shown = 4000;
    // Taking the smaller size keeps the unsigned subtraction from wrapping: 5000 characters skip
    // 1000 and show the last 4000, while 300 skip none.
    const size_t skipped = result.output.size() - std::min(result.output.size(), most_shown);
    *out << "exit code " << result.exit_code << ", output:\n"
         << (skipped ? "..." : "") << result.output.substr(skipped);
}

testing::Matcher<RunResult> Passes() { return PassesCleanly(); }

// With the default empty text, Prints matches any output, so the code alone decides.
testing::Matcher<RunResult> FailsWith(const std::string& error_code, const std::string& text) {
    return AllOf(FailsWithCode(error_code), Prints(text));
}

testing::Matcher<RunResult> Prints(const std::string& text) {
    return testing::Field("output", &RunResult::output, HasSubstr(text));
}

testing::Matcher<RunResult> ExitsWith(int exit_code) {
    return testing::Field("exit code", &RunResult::exit_code, exit_code);
}

ProgramTest::ProgramTest(std::string program, Fitted fitted) : program_(std::move(program)), fitted_(fitted) {
    fit(pc);
}

void ProgramTest::fit(sim::Pc& board) const {
    if (fitted_ == Fitted::healthy_board) sim::fit_healthy_board(board, program_);
    board.dos.files.lend("KOLMU.EXE", program_file("kolmu"));
}

void ProgramTest::sample_package(const std::string& further_lines) {
    // The further lines follow the last byte of the shipped package directly; no line break is put
    // between them.
    const auto sample = sim::read_host_file(program_file(program_).replace_extension(".pkg"));
    package(std::string(sample.begin(), sample.end()) + further_lines);
}

RunResult ProgramTest::run_program(const std::string& program, const std::string& arguments) {
    return run_on(pc, program, arguments);
}

RunResult ProgramTest::run_on(sim::Pc& board, const std::string& program, const std::string& arguments) {
    const sim::MachineState found = board.state();
    RunResult result;
    try {
        result.exit_code = board.run(program_file(program), arguments);
    } catch (const sim::RunError& error) {
        // The -1 marks a run that never returned an exit code. The output so far goes into the
        // error, as no RunResult reaches the caller.
        const std::string shown = testing::PrintToString(RunResult{-1, board.console.output});
        throw sim::RunError(program + " " + arguments + ": " + error.what() + "\n" + shown);
    }
    result.output = board.console.output;

    for (const auto& [name, value] : board.state()) {
        // An entry that appears only after the run counts as 0 before it, so it is reported only
        // when its value is not zero.
        const uint64_t before = found.contains(name) ? found.at(name) : 0;
        const auto covers = [&](const std::string& prefix) { return name.starts_with(prefix); };
        if (value == before || std::ranges::any_of(allowed_changes_, covers)) continue;
        ADD_FAILURE() << program << " " << arguments << " left \"" << name << "\" changed from "
                      << sim::format("%lXh to %lXh", before, value);
    }
    return result;
}

void ProgramTest::cut_replacements(const ReplacementCut& cut) {
    if (cut.renames_left > 0) pc.dos.files.renames_left = cut.renames_left;
    // A stopping_rename of 0 never fires, since the count goes straight to -1; with 2, the second
    // rename call sets the renames left to 0.
    pc.dos.on_file_call = [this, left = cut.stopping_rename](const sim::Call& call) mutable {
        constexpr uint8_t rename = 0x56;
        if (call.ah == rename && --left == 0) pc.dos.files.renames_left = 0;
    };
}

void ProgramTest::mend_disk() {
    pc.dos.files.renames_left.reset();
    pc.dos.on_file_call = nullptr;
}

RunResult ProgramTest::break_at_every_print(const std::string& arguments,
                                            const std::function<void()>& check) {
    int prints = 0;
    pc.console.on_output = [&](std::string_view) { ++prints; };
    const RunResult whole = run(arguments);
    // Five prints give breaks after prints 4, 3, 2 and 1, each in a fresh run.
    for (int last = prints - 1; last > 0; --last) {
        SCOPED_TRACE(sim::format("Ctrl-Break after print %d", last));
        pc.console.on_output = [this, left = last](std::string_view) mutable {
            if (--left == 0) pc.console.press_ctrl_break();
        };
        EXPECT_THAT(run(arguments), ExitsWith(2));
        check();
    }
    pc.console.on_output = nullptr;
    return whole;
}

// Sweeps over the ways DOS can end a run: a critical error answered Abort, and Ctrl-Break at a DOS call.

#include <numeric>

#include "tests/support/fixture.h"

namespace {

// What outlasts a run besides the machine: the files on drive C: and the interpreter's environment.
struct Leftovers {
    std::map<std::string, std::string> files;  // name and contents
    std::vector<std::string> variables;        // "NAME=value"
};

Leftovers leftovers_of(const Drive& drive, const sim::Dos& dos) {
    return {.files = drive.files(), .variables = dos.variables()};
}

std::string name_of(const std::string& variable) { return variable.substr(0, variable.find('=')); }

void put_back(const Drive& drive, sim::Dos& dos, const Leftovers& leftovers) {
    drive.put_back(leftovers.files);
    for (const std::string& variable : dos.variables()) dos.set_variable(name_of(variable), "");
    for (const std::string& variable : leftovers.variables) {
        dos.set_variable(name_of(variable), variable.substr(variable.find('=') + 1));
    }
}

// The journals of cut file replacements, and the scratch files that they name.
std::set<std::string> journal_files(const Leftovers& left) {
    std::set<std::string> names;
    for (const auto& [name, contents] : left.files) {
        if (const auto named = names_in_journal(contents)) names.insert({name, named->scratch});
    }
    return names;
}

// The files that a journal left in the drive's root names as being replaced: each may be missing, whole in
// its scratch file.
std::set<std::string> replaced_files(const Leftovers& left) {
    std::set<std::string> names;
    for (const auto& [name, contents] : left.files) {
        if (const auto named = names_in_journal(contents)) names.insert(named->file);
    }
    return names;
}

// A cut run may leave a file as it found it or partly as a whole run leaves it, but leaves no work file
// behind and loses none of the files that a whole run keeps. A variable holds its old value or its new one.
// Only the journal of a replacement that was cut short may stay, with the scratch file it names, for the
// next run to settle.
void expect_nothing_lost_or_left(const Leftovers& found, const Leftovers& whole_run, const Leftovers& left) {
    const std::set<std::string> journal = journal_files(left);
    const std::set<std::string> replaced = replaced_files(left);
    for (const auto& [name, contents] : left.files) {
        EXPECT_TRUE(found.files.contains(name) || whole_run.files.contains(name) || journal.contains(name))
            << "C:\\" << name << " is left over";
    }
    for (const auto& [name, contents] : found.files) {
        EXPECT_TRUE(left.files.contains(name) || !whole_run.files.contains(name) || replaced.contains(name))
            << "C:\\" << name << " is gone";
    }
    for (const std::string& variable : left.variables) {
        EXPECT_TRUE(std::ranges::count(found.variables, variable) ||
                    std::ranges::count(whole_run.variables, variable))
            << variable << " is in the environment";
    }
}

// A journal that never got its name, when the disk stopped at the rename that gives it: it keeps the name
// that DOS made up, without an extension, and no run can tell it from a file of the user's.
std::map<std::string, std::string> without_unnamed_journals(std::map<std::string, std::string> files) {
    std::erase_if(files, [](const auto& file) {
        return names_in_journal(file.second) && file.first.find('.') == std::string::npos;
    });
    return files;
}

// All of them up to a budget; beyond it the first and the last few, and between them every k-th, with k prime
// to 2 and 3: a replacement takes six directory writes, so each of its steps gets its turn.
std::vector<int> sample_of(int count) {
    constexpr int budget = 12, ends = 3;
    std::vector<int> chosen;
    if (count <= budget) {
        for (int number = 1; number <= count; ++number) chosen.push_back(number);
        return chosen;
    }
    int stride = (count - 2 * ends) / (budget - 2 * ends) + 1;
    while (std::gcd(stride, 6) != 1) ++stride;
    for (int number = 1; number <= count; ++number) {
        if (number <= ends || number > count - ends || (number - ends) % stride == 0)
            chosen.push_back(number);
    }
    return chosen;
}

bool is_directory_write(const sim::Call& call) {
    constexpr uint8_t functions[] = {0x3C, 0x41, 0x56, 0x5A, 0x5B, 0x6C};
    return std::ranges::count(functions, call.ah) > 0;
}

}  // namespace

RunResult ProgramTest::abort_at_every_disk_call(const std::string& arguments,
                                                const std::function<void()>& check) {
    const Leftovers found = leftovers_of(drive, pc.dos);
    pc.dos.output_to_disk = true;
    int disk_calls = 0;
    pc.dos.on_file_call = [&](const sim::Call&) { ++disk_calls; };
    const RunResult whole = run(arguments);
    const Leftovers whole_run = leftovers_of(drive, pc.dos);
    pc.dos.critical_error_answer = sim::Dos::CriticalErrorAnswer::abort;
    for (int chosen = 1; chosen <= disk_calls; ++chosen) {
        SCOPED_TRACE(sim::format("Abort at disk call %d of %d", chosen, disk_calls));
        put_back(drive, pc.dos, found);
        pc.dos.on_file_call = [this, left = chosen](const sim::Call&) mutable {
            if (--left == 0) pc.dos.drive_not_ready = true;
        };
        run(arguments);
        check();
        const Leftovers left = leftovers_of(drive, pc.dos);
        expect_nothing_lost_or_left(found, whole_run, left);
        if (journal_files(left).empty()) continue;
        SCOPED_TRACE("the next run");
        pc.dos.on_file_call = nullptr;
        run(arguments);
        const Leftovers settled = leftovers_of(drive, pc.dos);
        expect_nothing_lost_or_left(found, whole_run, settled);
        EXPECT_THAT(journal_files(settled), testing::IsEmpty());
    }
    pc.dos.on_file_call = nullptr;
    pc.dos.output_to_disk = false;
    put_back(drive, pc.dos, whole_run);
    return whole;
}

RunResult ProgramTest::stop_disk_at_every_directory_write(const std::string& arguments,
                                                          const std::function<void()>& check) {
    const Leftovers found = leftovers_of(drive, pc.dos);
    int directory_writes = 0;
    pc.dos.on_file_call = [&](const sim::Call& call) { directory_writes += is_directory_write(call); };
    const RunResult whole = run(arguments);
    const Leftovers whole_run = leftovers_of(drive, pc.dos);
    for (const int chosen : sample_of(directory_writes)) {
        SCOPED_TRACE(sim::format("the disk stops at directory write %d of %d", chosen, directory_writes));
        put_back(drive, pc.dos, found);
        pc.dos.on_file_call = [this, left = chosen](const sim::Call& call) mutable {
            if (is_directory_write(call) && --left == 0) pc.dos.files.renames_left = 0;
        };
        run(arguments);
        expect_nothing_lost_or_left(found, whole_run, leftovers_of(drive, pc.dos));
        pc.dos.files.renames_left.reset();
        pc.dos.on_file_call = nullptr;
        SCOPED_TRACE("the next run");
        EXPECT_EQ(verdict_of(run(arguments)), verdict_of(whole));
        EXPECT_EQ(without_unnamed_journals(leftovers_of(drive, pc.dos).files), whole_run.files);
        check();
    }
    pc.dos.on_file_call = nullptr;
    put_back(drive, pc.dos, whole_run);
    return whole;
}

RunResult ProgramTest::break_at_start_and_exit(const std::string& arguments,
                                               const std::function<void()>& check) {
    const Leftovers found = leftovers_of(drive, pc.dos);
    pc.dos.break_checking = true;
    // How many calls a run makes between two prints can change from run to run (a wait polls the keyboard
    // until the tick turns), so the exit path is found by its prints: the call that makes the last print,
    // and the calls after it.
    int calls = 0;
    sim::Registers printing{}, last{};  // the registers of the call that made the last print
    std::vector<int> calls_at_print;
    pc.dos.on_call = [&](const sim::Call& call) {
        ++calls;
        last = call;
    };
    pc.console.on_output = [&](std::string_view) {
        calls_at_print.push_back(calls);
        printing = last;
    };
    const RunResult whole = run(arguments);
    const Leftovers whole_run = leftovers_of(drive, pc.dos);

    const int prints = static_cast<int>(calls_at_print.size());
    const int calls_at_last_print = prints > 0 ? calls_at_print.back() : calls + 1;
    const int prints_before_last_call = static_cast<int>(
        std::ranges::lower_bound(calls_at_print, calls_at_last_print) - calls_at_print.begin());
    int prints_made = 0, calls_made = 0;
    pc.console.on_output = [&](std::string_view) { ++prints_made; };
    const auto break_where = [&](const std::string& where,
                                 const std::function<bool(const sim::Call&)>& here) {
        SCOPED_TRACE(where);
        put_back(drive, pc.dos, found);
        prints_made = calls_made = 0;
        bool pressed = false;
        pc.dos.on_call = [&](const sim::Call& call) {
            if (pressed || !here(call)) return;
            pressed = true;
            pc.console.press_ctrl_break();
        };
        EXPECT_THAT(run(arguments), ExitsWith(2));
        check();
        expect_nothing_lost_or_left(found, whole_run, leftovers_of(drive, pc.dos));
    };

    const int start_calls = prints > 0 ? std::min(calls_at_print.front(), calls_at_last_print - 1) : calls;
    for (int chosen = 1; chosen <= start_calls; ++chosen) {
        break_where(sim::format("Ctrl-Break at DOS call %d of %d", chosen, calls),
                    [&, chosen](const sim::Call&) { return ++calls_made == chosen; });
    }
    if (prints > 0) {
        break_where("Ctrl-Break at the DOS call that makes the last print", [&](const sim::Call& call) {
            return prints_made == prints_before_last_call && call.ah == printing.ah && call.bx == printing.bx;
        });
    }
    for (int after = 1; prints > 0 && after <= calls - calls_at_last_print; ++after) {
        break_where(sim::format("Ctrl-Break at DOS call %d after the last print", after),
                    [&, after](const sim::Call&) { return prints_made == prints && ++calls_made == after; });
    }
    pc.console.on_output = nullptr;
    pc.dos.on_call = nullptr;
    pc.dos.break_checking = false;
    put_back(drive, pc.dos, whole_run);
    return whole;
}

// Sweeps over the ways DOS can end a run: a critical error answered Abort, and Ctrl-Break at a DOS call.

#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;

// What outlasts a run besides the machine: the files on drive C: and the interpreter's environment.
struct Leftovers {
    std::map<std::string, std::string> files;  // name and contents
    std::vector<std::string> variables;        // "NAME=value"
};

Leftovers leftovers_of(const Drive& drive, const sim::Dos& dos) {
    Leftovers leftovers{.variables = dos.variables()};
    for (const auto& entry : fs::recursive_directory_iterator(drive.folder())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), drive.folder());
        leftovers.files[name] = drive.read(name);
    }
    return leftovers;
}

std::string name_of(const std::string& variable) { return variable.substr(0, variable.find('=')); }

void put_back(const Drive& drive, sim::Dos& dos, const Leftovers& leftovers) {
    for (const auto& entry : fs::directory_iterator(drive.folder())) fs::remove_all(entry.path());
    for (const auto& [name, contents] : leftovers.files) drive.write(name, contents);
    for (const std::string& variable : dos.variables()) dos.set_variable(name_of(variable), "");
    for (const std::string& variable : leftovers.variables) {
        dos.set_variable(name_of(variable), variable.substr(variable.find('=') + 1));
    }
}

// A cut run may leave a file as it found it or partly as a whole run leaves it, but leaves no work file
// behind and loses none of the files that a whole run keeps. A variable holds its old value or its new one.
void expect_nothing_lost_or_left(const Leftovers& found, const Leftovers& whole_run, const Leftovers& left) {
    for (const auto& [name, contents] : left.files) {
        // The old copy of a replaced file, when deleting it failed: the next replacement deletes it first.
        if (name.ends_with('~')) continue;
        EXPECT_TRUE(found.files.contains(name) || whole_run.files.contains(name))
            << "C:\\" << name << " is left over";
    }
    for (const auto& [name, contents] : found.files) {
        EXPECT_TRUE(left.files.contains(name) || !whole_run.files.contains(name))
            << "C:\\" << name << " is gone";
    }
    for (const std::string& variable : left.variables) {
        EXPECT_TRUE(std::ranges::count(found.variables, variable) ||
                    std::ranges::count(whole_run.variables, variable))
            << variable << " is in the environment";
    }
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
        expect_nothing_lost_or_left(found, whole_run, leftovers_of(drive, pc.dos));
    }
    pc.dos.on_file_call = nullptr;
    pc.dos.output_to_disk = false;
    put_back(drive, pc.dos, whole_run);
    return whole;
}

RunResult ProgramTest::break_at_start_and_exit(const std::string& arguments,
                                               const std::function<void()>& check) {
    const Leftovers found = leftovers_of(drive, pc.dos);
    pc.dos.break_checking = true;
    int calls = 0;
    int calls_at_first_print = 0;
    int calls_at_last_print = 0;
    pc.dos.on_call = [&](const sim::Call&) { ++calls; };
    pc.console.on_output = [&](std::string_view) {
        if (calls_at_first_print == 0) calls_at_first_print = calls;
        calls_at_last_print = calls;
    };
    const RunResult whole = run(arguments);
    pc.console.on_output = nullptr;
    const Leftovers whole_run = leftovers_of(drive, pc.dos);

    std::set<int> chosen_calls;
    for (int call = 1; call <= calls_at_first_print; ++call) chosen_calls.insert(call);
    for (int call = std::max(1, calls_at_last_print); call <= calls; ++call) chosen_calls.insert(call);
    for (const int chosen : chosen_calls) {
        SCOPED_TRACE(sim::format("Ctrl-Break at DOS call %d of %d", chosen, calls));
        put_back(drive, pc.dos, found);
        pc.dos.on_call = [this, left = chosen](const sim::Call&) mutable {
            if (--left == 0) pc.console.press_ctrl_break();
        };
        EXPECT_THAT(run(arguments), ExitsWith(2));
        check();
        expect_nothing_lost_or_left(found, whole_run, leftovers_of(drive, pc.dos));
    }
    pc.dos.on_call = nullptr;
    pc.dos.break_checking = false;
    put_back(drive, pc.dos, whole_run);
    return whole;
}

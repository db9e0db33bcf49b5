// Sweeps over the ways DOS can end a run: a critical error answered Abort, and Ctrl-Break at a DOS call.

#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;  // name on drive C: and contents

Files files_on(const Drive& drive) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(drive.folder())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), drive.folder());
        files[name] = drive.read(name);
    }
    return files;
}

void put_back(const Drive& drive, const Files& files) {
    for (const auto& entry : fs::directory_iterator(drive.folder())) fs::remove_all(entry.path());
    for (const auto& [name, contents] : files) drive.write(name, contents);
}

// A cut run may leave a file as it found it or partly as a whole run leaves it, but leaves no work file
// behind and loses none of the files that a whole run keeps.
void expect_no_file_lost_or_left(const Files& found, const Files& after_whole_run, const Files& left) {
    for (const auto& [name, contents] : left) {
        EXPECT_TRUE(found.contains(name) || after_whole_run.contains(name))
            << "C:\\" << name << " is left over";
    }
    for (const auto& [name, contents] : found) {
        EXPECT_TRUE(left.contains(name) || !after_whole_run.contains(name)) << "C:\\" << name << " is gone";
    }
}

}  // namespace

RunResult ProgramTest::abort_at_every_disk_call(const std::string& arguments,
                                                const std::function<void()>& check) {
    const Files found = files_on(drive);
    pc.dos.output_to_disk = true;
    int disk_calls = 0;
    pc.dos.on_file_call = [&](const sim::Call&) { ++disk_calls; };
    const RunResult whole = run(arguments);
    const Files after_whole_run = files_on(drive);
    pc.dos.critical_error_answer = sim::Dos::CriticalErrorAnswer::abort;
    for (int chosen = 1; chosen <= disk_calls; ++chosen) {
        SCOPED_TRACE(sim::format("Abort at disk call %d of %d", chosen, disk_calls));
        put_back(drive, found);
        pc.dos.on_file_call = [this, left = chosen](const sim::Call&) mutable {
            if (--left == 0) pc.dos.drive_not_ready = true;
        };
        run(arguments);
        check();
        expect_no_file_lost_or_left(found, after_whole_run, files_on(drive));
    }
    pc.dos.on_file_call = nullptr;
    pc.dos.output_to_disk = false;
    put_back(drive, after_whole_run);
    return whole;
}

RunResult ProgramTest::break_at_start_and_exit(const std::string& arguments,
                                               const std::function<void()>& check) {
    const Files found = files_on(drive);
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
    const Files after_whole_run = files_on(drive);

    std::set<int> chosen_calls;
    for (int call = 1; call <= calls_at_first_print; ++call) chosen_calls.insert(call);
    for (int call = std::max(1, calls_at_last_print); call <= calls; ++call) chosen_calls.insert(call);
    for (const int chosen : chosen_calls) {
        SCOPED_TRACE(sim::format("Ctrl-Break at DOS call %d of %d", chosen, calls));
        put_back(drive, found);
        pc.dos.on_call = [this, left = chosen](const sim::Call&) mutable {
            if (--left == 0) pc.console.press_ctrl_break();
        };
        EXPECT_THAT(run(arguments), ExitsWith(2));
        check();
        expect_no_file_lost_or_left(found, after_whole_run, files_on(drive));
    }
    pc.dos.on_call = nullptr;
    pc.dos.break_checking = false;
    put_back(drive, after_whole_run);
    return whole;
}

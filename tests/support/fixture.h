// The fixture for tests that run a program on the simulated board.
#pragma once

#include <gmock/gmock.h>

#include "sim/boards/pc.h"
#include "tests/support/damaged_inputs.h"
#include "tests/support/drive.h"
#include "tests/support/power_cuts.h"

class LibraryTap;

// The moments that the clock held in a run: from what it showed at the start to what it shows at the end.
struct HeldTimes {
    std::chrono::sys_seconds first, last;

    bool has(const sim::ClockTime& time) const;
    bool has_date(const sim::ClockTime& time) const;  // its time of day aside
};

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

struct RunResult {
    int exit_code;
    std::string output;  // with "\n" line ends
};

void PrintTo(const RunResult& result, std::ostream* out);

// Exit code 0, at least one test passed, and none failed or reported an error.
testing::Matcher<RunResult> Passes();

// A test failed (or the program exited with FFh), with this Standard Error Code and this text in the output.
testing::Matcher<RunResult> FailsWith(const std::string& error_code, const std::string& text = "");

testing::Matcher<RunResult> Prints(const std::string& text);
testing::Matcher<RunResult> ExitsWith(int exit_code);

// What the technician goes by: the exit code, and each test's verdict and Standard Error Code in turn.
std::string verdict_of(const RunResult& result);

// The Standard Error Codes reported in `output`, in turn.
std::vector<std::string> error_codes(const std::string& output);

// Where the disk stops taking directory writes (as when the power goes) while a record, an image or a backup
// is replaced. A replacement writes its journal and renames it, deletes the old file, and renames the scratch
// file in its place.
struct ReplacementCut {
    const char* where;
    int renames_left;     // before the disk stops
    int stopping_rename;  // or the rename at which it stops, with the deletes before it done
    bool new_file_kept;   // the old file was gone at the cut, so the next run puts the new one in its place
};

inline constexpr ReplacementCut replacement_cuts[] = {
    {"after the journal is written", 1, 0, false},
    {"after the old file is deleted", 0, 2, true},
};

class ProgramTest : public testing::Test {
protected:
    enum class Fitted { healthy_board, nothing };

    // The program's healthy board, with the library at hand and no package.
    explicit ProgramTest(std::string program, Fitted fitted = Fitted::healthy_board);

    // Runs the program, and fails the test unless the machine is left as it was found.
    RunResult run(const std::string& arguments = "") { return run_program(program_, arguments); }
    RunResult run_program(const std::string& program, const std::string& arguments);

    // The same, and fails the test unless every file of drive C: is left as it was (refused_settings.cpp).
    RunResult run_leaving_drive(const std::string& arguments);

    // One whole run, which it returns; then one more for each of that run's prints, with Ctrl-Break pressed
    // there. `check` looks at the board after each of those.
    RunResult break_at_every_print(
        const std::string& arguments, const std::function<void()>& check = [] {});

    // One whole run, which it returns, counting the DOS calls that go to the disk (prints too, as standard
    // output goes to a log file); then one more run for each of them, where that call finds the drive not
    // ready and the operator answers Abort. No file on drive C: may be lost or left over. `check` looks at
    // the board after each run.
    RunResult abort_at_every_disk_call(
        const std::string& arguments, const std::function<void()>& check = [] {});

    // One whole run, which it returns, counting the DOS calls that create, delete or rename a file; then, for
    // each of them (a sample of 12 or so where there are more), a run where the disk takes no directory write
    // from that call on (as when the power goes in a replacement), and a next run on a mended disk. The cut
    // run may lose no file and leave only the journal of a replacement with what it names; the next run must
    // settle that and leave the drive as the whole run did. `check` looks at the board after each next run.
    RunResult stop_disk_at_every_directory_write(
        const std::string& arguments, const std::function<void()>& check = [] {});

    // With BREAK=ON: one whole run, which it returns; then one more for each DOS call of its start (up to its
    // first print) and of its exit path (from its last print on), with Ctrl-Break pressed at that call. Each
    // ends with exit code 2.
    RunResult break_at_start_and_exit(
        const std::string& arguments, const std::function<void()>& check = [] {});

    // With the library checking its caller's stack against the limit word of each call, as a foreign library
    // may: the whole run, which it returns, then Ctrl-Break at every print, then a status that aborts the run
    // at every library call. No call may be refused.
    RunResult sweep_stack_checks(const std::string& arguments);

    // What a caller may have done to the timer tick before it waits: interrupts off, IRQ 0 masked or the
    // timer sped up before each of the library's delays and time-outs, or interrupts off from each return of
    // the library on, for the program's own waits.
    enum class TickChange { interrupts_off, irq0_masked, timer_faster, interrupts_off_after_calls };

    // Runs once as it is, then again with the change (IRQ 0 masked: from the start). That run must end in
    // time with the same verdict, and each of the library's waits must leave the change as it found it.
    void sweep_tick_change(const std::string& arguments, TickChange change);

    // How a timer tick can stop before a run: channel 0 left in its one-shot mode by an earlier program (one
    // interrupt at the end of its count, then none), or a failed timer (no output from any channel).
    enum class StoppedTick { one_shot, failed_timer };

    // Runs once as it is, then again with the tick stopped each way. Each of those must end within twice the
    // usual time and 10 s more, with the usual verdict, or with a failure after the program has said once on
    // standard error that the tick does not advance. Returns what each of those wrote on standard error.
    std::vector<std::string> sweep_stopped_tick(const std::string& arguments,
                                                std::initializer_list<StoppedTick> stops = {
                                                    StoppedTick::one_shot, StoppedTick::failed_timer});

    // Runs with the tick stopped that way, and puts the timer back as the BIOS sets it afterwards.
    RunResult run_with_stopped_tick(const std::string& arguments, StoppedTick stop);

    // What a wait took, from its first poll to the verdict: virtual time, and the processor's port accesses,
    // which are what it takes on a bus of a microsecond an access whatever the processor.
    struct WaitCost {
        sim::Time time;
        uint64_t accesses;
        sim::Time polled;  // from the first poll to the last
    };

    // Runs the program, and measures the wait that polls `port`: the longest run of its reads, each at most
    // `poll_gap` after the one before, from the first of them to the print that ends with `verdict` (the
    // first one after the run). Nothing when there is no such print.
    std::optional<WaitCost> measure_wait(const std::string& arguments, uint16_t port,
                                         const std::string& verdict, RunResult& result,
                                         sim::Time poll_gap = sim::millisecond);

    // The same for a wait whose polls show elsewhere, such as in a firmware call or a device's requests: the
    // watch hooks `poll` to be called at each, and unhooks it when given none.
    using PollWatch = std::function<void(std::function<void()> poll)>;
    std::optional<WaitCost> measure_wait(const std::string& arguments, const PollWatch& watch,
                                         const std::string& verdict, RunResult& result,
                                         sim::Time poll_gap = sim::millisecond);

    // Restores every damaged version of the image that a save has just written: each is refused with one of
    // the refusals and leaves the store as it was, or restores a store that a save writes back as expected.
    // `arguments` name the file.
    void sweep_image(const ImageSweep& sweep, const std::string& arguments);

    // Runs the tests on every damaged version of a table: each run ends, each test passes or fails with one
    // of the errors, and nothing that is to be left alone changes.
    void sweep_table(const TableSweep& sweep, const std::string& arguments = "");

    // One whole run, which it returns; then one more for each write of `value` to `port` in it, with
    // `interrupt` raised `delay` after that write. Each of those must end with the whole run's verdict.
    // `check` looks at the board after every run.
    RunResult interrupt_after_every_write(
        const std::string& arguments, uint16_t port, uint32_t value, sim::Time delay,
        const std::function<void()>& interrupt, const std::function<void()>& check = [] {});

    // Stops the disk as `cut` says in the runs that follow, until mend_disk.
    void cut_replacements(const ReplacementCut& cut);
    void mend_disk();

    // The runs, in turn on one drive, once as they are and then again on the same drive as found, with an
    // expanded-memory manager loaded: DOS then runs in virtual-8086 mode, where leaving real mode stops the
    // machine on the manager's exception screen. With a `refusal`, each run under the manager ends with exit
    // code FFh and that text before any test passes, and leaves the machine and drive C: as found; without
    // one, the program never leaves real mode, and each run under the manager has its verdict from before.
    void sweep_memory_manager(const std::vector<std::string>& runs,
                              const std::optional<std::string>& refusal);

    // With the clock set to `start` before each run: one whole run, which it returns, counting the program's
    // reads of the clock (its time registers and register A); then more runs, in each of which the clock's
    // update falls at one of those reads, once with the registers changing right after it and once with the
    // update flag rising at it. Each ends with the whole run's verdict. `before` readies every run, and
    // `check` looks at each with the times that the clock held in it.
    RunResult update_at_every_clock_read(
        const std::string& arguments, const sim::ClockTime& start, const std::function<void()>& before,
        const std::function<void(const RunResult&, const HeldTimes&)>& check);

    // Replaces the program's package; or uses the one that ships, with further lines behind it.
    void package(const std::string& lines) { drive.write(program_ + ".pkg", lines); }
    void sample_package(const std::string& further_lines = "");

    // One whole run, which it returns; then, at each of its disk calls in turn (sampled where there are
    // many), the power goes, a new machine starts on the same drive, and the runs that the sweep names follow
    // there. Nothing a program or the user keeps on the drive may be lost, and nothing of a run may be left
    // over (power_cuts.cpp).
    RunResult cut_power_at_every_disk_call(PowerCutSweep sweep);
    // One run on a new board on the same drive, in which the power goes at the disk call that `cut` names.
    // False when the run ended before it.
    bool run_until_power_cut(const std::string& arguments, sim::Dos::PowerCut cut);

    // Names the entries of sim::MachineState, by their beginning, that runs are meant to change.
    void allow_change(const std::string& prefix) { allowed_changes_.push_back(prefix); }

    Drive drive;
    sim::Pc pc{drive.folder()};

private:
    LibraryTap& library_tap();

    // Fits a board as the fixture's own: the program's healthy board, or none, and the library at hand.
    void fit(sim::Pc& board) const;
    // A new board after the power went on `before`, fitted alike, with what its stores kept.
    std::unique_ptr<sim::Pc> board_after(const sim::Pc& before, const PowerCutSweep& sweep) const;
    // Runs on any board, and fails the test unless that board is left as it was found.
    RunResult run_on(sim::Pc& board, const std::string& program, const std::string& arguments);

    // Runs `group` once for each of `count` versions, many in one run. `begin` makes a version, and `end`
    // gets the output of its tests.
    void run_versions(size_t count, const std::vector<int>& group, const std::string& arguments,
                      const std::function<void(size_t version)>& begin,
                      const std::function<void(size_t version, const std::string& output)>& end);

    std::string program_;
    Fitted fitted_;
    std::shared_ptr<LibraryTap> tap_;
    std::vector<std::string> allowed_changes_;
};

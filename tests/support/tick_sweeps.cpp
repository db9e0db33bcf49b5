// The sweep that stops the timer tick before a run.

#include "tests/support/fixture.h"

namespace {

constexpr uint16_t pit_control = 0x43, pit_channel0 = 0x40;
// Both control words announce a count of two bytes, low then high, so two writes must follow. 30h
// is mode 0, which counts down once; 36h is mode 3, which repeats.
constexpr uint8_t channel0_one_shot = 0x30, channel0_square_wave = 0x36;
const std::string stopped_notice = "The timer tick does not advance";

// The BIOS's rate: a count of 0 is 10000h.
void program_channel0(sim::Pc& pc, uint8_t mode) {
    pc.ports.write(pit_control, 1, mode);
    pc.ports.write(pit_channel0, 1, 0);
    pc.ports.write(pit_channel0, 1, 0);
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search goes on one character behind each match, so overlapping matches count too: "aa"
    // is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

bool shows_failure(const std::string& verdict) {
    return !verdict.starts_with("exit code 0\n") || verdict.find("FAILED") != std::string::npos ||
           verdict.find("Standard Error Code") != std::string::npos;
}

// What a run leaves in the interpreter's environment for later steps must not spare the next run its work.
void put_back_variables(sim::Pc& pc, const std::vector<std::string>& found) {
    // Emptying comes first, so that a variable the run has added does not stay behind.
    for (const std::string& variable : pc.dos.variables()) {
        pc.dos.set_variable(variable.substr(0, variable.find('=')), "");
    }
    for (const std::string& variable : found) {
        // The split is at the first equals sign: A=B=C comes back as A with the value B=C.
        const size_t equals = variable.find('=');
        pc.dos.set_variable(variable.substr(0, equals), variable.substr(equals + 1));
    }
}

// However the run ends, the timer runs again afterwards as the BIOS set it.
struct RestartedTick {
    sim::Pc& pc;
    ~RestartedTick() {
        pc.pit.failed = false;
        program_channel0(pc, channel0_square_wave);
    }
};

}  // namespace

RunResult ProgramTest::run_with_stopped_tick(const std::string& arguments, StoppedTick stop) {
    if (stop == StoppedTick::one_shot) program_channel0(pc, channel0_one_shot);
    if (stop == StoppedTick::failed_timer) pc.pit.failed = true;
    // Stands until the run has given its result, so the next run of a sweep starts with a ticking
    // timer.
    const RestartedTick restarted{pc};
    return run(arguments);
}

// Runs the arguments once with the tick, then once for each stop. A stopped run must give the
// usual verdict or a failure that names the stopped tick. The error outputs are returned in the
// order of the stops.
std::vector<std::string> ProgramTest::sweep_stopped_tick(const std::string& arguments,
                                                         std::initializer_list<StoppedTick> stops) {
    const std::vector<std::string> variables = pc.dos.variables();
    const sim::Time started = pc.clock.now();
    const RunResult usual = run(arguments);
    const sim::Time usual_time = pc.clock.now() - started;
    const std::string expected = verdict_of(usual);
    EXPECT_EQ(count_of(pc.console.error_output, stopped_notice), 0u) << "while the tick comes";

    std::vector<std::string> error_outputs;
    for (const StoppedTick stop : stops) {
        SCOPED_TRACE(stop == StoppedTick::one_shot ? "channel 0 in its one-shot mode" : "a failed timer");
        const sim::Time usual_limit = pc.time_limit;
        // A run that hangs without the tick must still end: a usual run of 30 seconds gives a
        // limit of 70.
        pc.time_limit = 2 * usual_time + 10 * sim::second;
        put_back_variables(pc, variables);
        const RunResult stopped = run_with_stopped_tick(arguments, stop);
        pc.time_limit = usual_limit;
        const std::string verdict = verdict_of(stopped);
        error_outputs.push_back(pc.console.error_output);
        const size_t notices = count_of(pc.console.error_output, stopped_notice);
        EXPECT_LE(notices, 1u) << pc.console.error_output;
        // An unchanged verdict needs no notice, though one is allowed.
        if (verdict == expected) continue;
        EXPECT_EQ(notices, 1u) << "a changed verdict without saying why\n" << stopped.output;
        EXPECT_TRUE(shows_failure(verdict)) << "a verdict that is neither the usual one nor a failure\n"
                                            << verdict << "usual:\n"
                                            << expected;
    }
    return error_outputs;
}

/*
 * Runs the chain of buffers through a writer and a reader under a chosen cache state and turns the
 * recorded differences into a result. The two comparing tests allocate the chain once; for each
 * pattern they then build vectors, fill the chain, let the processors work and collect the failure
 * list. What the target does comes from the plan, and the current processor takes the other half.
 * A flag remembers that caches are off, so that the restoring functions can tell whether there is
 * anything to undo.
 */
#include "modules/processor-memory/mpcheck/coherency.h"

#include "common/cache.h"
#include "modules/processor-memory/mpcheck/buffer_chain.h"
#include "modules/processor-memory/mpcheck/commands.h"
#include "modules/processor-memory/mpcheck/failures.h"
#include "modules/processor-memory/mpcheck/hand_over.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "modules/processor-memory/mpcheck/test_vectors.h"
#include "runtime/file.h"

RunSettings run_settings;

namespace {

constexpr uint32_t big_xms_limit = 0x8040000;
constexpr int single_processor_loops = 10;

// Set before the switching begins, so that an abort halfway through it still finds something to
// restore.
bool caches_switched_off;

void allocate_chain() {
    coherency_buffers(run_settings.big_buffers ? big_xms_limit : run_settings.xms_limit);
}

bool wait_for_writer(bool (*ready)()) { return wait_for_target(run_settings.run_timeout, ready); }

TestResult judge_pass() {
    list_failures();
    return report_coherency_failures();
}

// With Command::read the current processor writes, with Command::write it reads, and with
// Command::write_then_read it only waits for the target to finish both.
void run_passes(const CoherencyPlan& plan) {
    const bool reads_afterwards = plan.caches == Caches::flushed_before_reading;
    start_command(plan.target_command);
    if (plan.target_command == Command::read) writer_pass();
    // This read runs alongside the target's writing and so has to come before finish_command,
    // which waits for the target to be done.
    if (plan.target_command == Command::write && !reads_afterwards && !reader_pass(wait_for_writer))
        fail_run(plan.timeout_error);
    finish_command(run_settings.run_timeout, plan.timeout_error);
    if (!reads_afterwards) return;
    caches_switched_off = true;
    // Moving the program over needs a target that has finished its command, so this cannot come
    // earlier. Only the target's caches go off here; the reader keeps its own on.
    target_cache_off();
    if (!reader_pass(wait_for_writer)) fail_run(plan.timeout_error);
}

}  // namespace

TestResult coherency_test(const CoherencyPlan& plan) {
    if (plan.caches != Caches::off) both_caches_on();
    allocate_chain();
    TestResult result = test_passed;
    for (int pattern = 0; pattern < run_settings.test_patterns; ++pattern) {
        build_vectors();
        kolmu_print(MSG_PROGRESS, "Pattern: %x                                       \r", pattern);
        coherency_fill();
        if (plan.caches == Caches::off) {
            caches_switched_off = true;
            cache_off_flush();
            target_cache_off();
        }
        run_passes(plan);
        result |= judge_pass();
        restore_caches();
    }
    return result;
}

TestResult single_processor_test() {
    allocate_chain();
    TestResult result = test_passed;
    for (int pattern = 0; pattern < run_settings.test_patterns; ++pattern) {
        build_vectors();
        // With the default 8 patterns this makes 80 passes, each on a freshly filled chain.
        for (int loop = 0; loop < single_processor_loops; ++loop) {
            kolmu_print(MSG_PROGRESS, "Loop %x  Pattern %x      \r", loop, pattern);
            coherency_fill();
            writer_pass();
            reader_pass(wait_for_writer);
            result |= judge_pass();
        }
    }
    return result;
}

TestResult vector_files_test() {
    allocate_chain();
    make_vector_files(run_settings.test_patterns);
    return test_passed;
}

void both_caches_on() {
    cache_enable();
    target_cache_on();
    caches_switched_off = false;
}

void restore_caches() {
    if (caches_switched_off) both_caches_on();
}

void restore_caches_if_answering(bool target_answers) {
    if (!caches_switched_off) return;
    // Cleared before the attempt, so that a later clean-up does not try an unanswering target
    // again.
    caches_switched_off = false;
    cache_enable();
    if (target_answers && try_target_cache_on()) return;
    File::standard_error().print("Target processor %x does not answer, so its caches stay off\n",
                                 target_index);
}

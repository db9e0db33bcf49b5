// mpcheck: tests the processors of a multiprocessor board, their APICs and the coherency of their caches.

#include "common/cache.h"
#include "common/memory_manager.h"
#include "common/parameters.h"
#include "common/xms.h"
#include "modules/processor-memory/mpcheck/apic_dumps.h"
#include "modules/processor-memory/mpcheck/apic_tests.h"
#include "modules/processor-memory/mpcheck/big_real.h"
#include "modules/processor-memory/mpcheck/board.h"
#include "modules/processor-memory/mpcheck/coherency.h"
#include "modules/processor-memory/mpcheck/commands.h"
#include "modules/processor-memory/mpcheck/hand_over.h"
#include "modules/processor-memory/mpcheck/interrupt_vectors.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "modules/processor-memory/mpcheck/shared_line.h"
#include "modules/processor-memory/mpcheck/wake_up.h"
#include "modules/processor-memory/mpcheck/xms_buffer.h"
#include "runtime/format.h"
#include "runtime/program.h"

namespace {

constexpr uint16_t displayed_processors = 4;
constexpr uint32_t uncached_xms_limit = 0x80000;
constexpr uint32_t big_buffer_timeout = 1000;

// Both are read in take_over_machine before anything changes them, and written back by
// restore_machine.
uint8_t irq_mask_at_start;
bool nmi_was_off;

// Fails without a toggle_select parameter or with fewer than two processors, though the count has
// been written by then. A target index of 4 or more, or one beyond the processors found, is not
// displayed: with 2 processors and target 2 the result depends only on toggle_select being 1.
TestResult mp_self_sense() {
    mps_parse_table();
    kolmu_write_int("selfsense.cfg", "number_of_procs", processor_count, Radix::hex);
    uint16_t toggle_select;
    if (!kolmu_param_int("toggle_select", toggle_select) || processor_count < 2) return test_failed;
    if (target_index >= displayed_processors || target_index >= processor_count)
        return passed_if(toggle_select == 1);
    kolmu_write_string(display_file, ShortText("CPU SMP #%d:", target_index), "Present");
    return test_passed;
}

TestResult check_serializer() {
    return inb(board_control_port) & board_serializer_present ? test_passed
                                                              : report_error(Error::no_serializer);
}

// A missing parameter is an error of its own, so a board is not passed without a number to compare
// with.
TestResult check_processor_count() {
    uint16_t expected;
    if (!kolmu_param_int("number_of_procs", expected)) return report_error(Error::no_count_parameter);
    kolmu_print(MSG_PROGRESS, " %x Processors present, %x Processors expected \n", processor_count, expected);
    if (processor_count == expected) return test_passed;
    return report_error(Error::wrong_processor_count, expected, processor_count);
}

void show_processors() { print_processors(MSG_PROGRESS); }

// A test that is a mere action.
template <void (*action)()>
TestResult just() {
    action();
    return test_passed;
}

// Switching a cache is all that such a test is run for, so the exit does not undo it.
template <void (*action)()>
TestResult switch_cache() {
    action();
    cache_keep();
    return test_passed;
}

// The test runs only if the check passes; otherwise the result is test_failed, whatever else the
// check returned. Tests 26, 27 and 30 replace the full start-up check with select_target, and then
// wake the target themselves.
template <TestFunction test, TestFunction check = mp_start_target>
TestResult with_target() {
    return check() == test_passed ? test() : test_failed;
}

// The plans are named from the current processor's side. In the "from" plans the target writes and
// the current processor reads, in the "to" plans it is the other way round, and in the "on" plans
// the target does both.
constexpr CoherencyPlan uncached_on_target = {Command::write_then_read, Caches::off,
                                              Error::target_timeout_unnamed};
constexpr CoherencyPlan cached_on_target = {Command::write_then_read, Caches::on,
                                            Error::target_timeout_unnamed};
constexpr CoherencyPlan uncached_from_target = {Command::write, Caches::off, Error::target_timeout};
constexpr CoherencyPlan uncached_to_target = {Command::read, Caches::off, Error::target_timeout_unnamed};
constexpr CoherencyPlan cached_from_target = {Command::write, Caches::on, Error::target_timeout};
constexpr CoherencyPlan cached_to_target = {Command::read, Caches::on, Error::target_timeout};
// The caches are on while the target writes. They go off on the target only after it has finished,
// and then the current processor reads.
constexpr CoherencyPlan flushed_from_target = {Command::write, Caches::flushed_before_reading,
                                               Error::target_timeout};

// The plan is a template argument, so that each combination becomes a plain function without
// parameters that fits the test table. Being bound by reference, a plan must have static storage.
template <const CoherencyPlan& plan>
TestResult coherency() {
    return mp_start_target() == test_passed ? coherency_test(plan) : test_failed;
}

// The settings outlast the test: if test 3 runs before test 4, test 4 also works below 0x80000
// bytes and waits up to 3000 seconds.
template <TestFunction test, uint32_t seconds>
TestResult small() {
    run_settings.xms_limit = uncached_xms_limit;
    run_settings.run_timeout = seconds;
    return test();
}

// allocate_chain looks at big_buffers first, and nothing here clears it. A small test that follows
// a big one therefore changes the time-out but still gets the big limit.
template <TestFunction test>
TestResult big() {
    run_settings.big_buffers = true;
    run_settings.run_timeout = big_buffer_timeout;
    return test();
}

// The first value is the test number; 13 and 24 have no entry. Test 0 leaves the program with its
// result, so no test can follow it. toggle_processor stands without with_target because it picks
// and checks a target of its own.
constexpr Test tests[] = {
    {0, []() -> TestResult { exit_program(mp_self_sense()); }},
    {1, just<show_processors>},
    {2, with_target<wake_by_board_register>},
    {3, small<coherency<uncached_on_target>, 3000>},
    {4, coherency<cached_on_target>},
    {5, small<coherency<uncached_from_target>, 300>},
    {6, small<coherency<uncached_to_target>, 300>},
    {7, coherency<cached_from_target>},
    {8, coherency<cached_to_target>},
    {9, with_target<local_apic_test>},
    {10, with_target<ipi_to_target_test>},
    {11, with_target<ipi_from_target_test>},
    {12, with_target<rtc_through_io_apic_test>},
    {14, first_io_apic_dump},
    {15, local_apic_dump},
    {16, check_serializer},
    {17, with_target<target_apic_dump>},
    {18, [] { return test_passed; }},
    {19, switch_cache<cache_off_flush>},
    {20, switch_cache<cache_enable>},
    {21, with_target<switch_cache<target_cache_off>>},
    {22, with_target<switch_cache<target_cache_on>>},
    {23, with_target<just<hand_over>>},
    {25, remote_apic_dump},
    {26, with_target<wake_by_init, select_target>},
    {27, with_target<wake_by_startup, select_target>},
    {28, just<set_virtual_wire>},
    {29, toggle_processor},
    {30, with_target<wake_by_fixed_interrupt, select_target>},
    {31, coherency<flushed_from_target>},
    {32, coherency<flushed_from_target>},
    {33, single_processor_test},
    {34, just<mps_parse_table>},
    {35, big<single_processor_test>},
    {36, big<coherency<uncached_on_target>>},
    {37, big<coherency<cached_on_target>>},
    {38, big<coherency<uncached_from_target>>},
    {39, big<coherency<uncached_to_target>>},
    {40, big<coherency<cached_from_target>>},
    {41, big<coherency<cached_to_target>>},
    {42, check_processor_count},
    {43, with_target<shared_line_test>},
    {44, io_apic_register_test},
    {45, second_io_apic_dump},
    {46, mp_start_target},
    {47, vector_files_test},
};

// The test before may have moved the program to another processor.
TestResult run_with_fresh_table(TestFunction test) {
    mps_parse_table();
    // hand_over and toggle_processor leave current_index on the processor that the program has
    // left, so it is worked out anew before each test.
    find_current_processor();
    set_target_apic(target_index);
    return test();
}

// The target comes first: it may still be using the rest. False when it has hung.
bool release_test_resources() {
    // The answer is kept for the caller, and the rest is released even when the target has hung.
    const bool target_stopped = cancel_command();
    clear_borrowed_vectors();
    rtc_put_back();
    end_wake_up();
    xms_buffer_release();
    return target_stopped;
}

// The last two need a target that answers, so the fatal errors leave them out. Neither ends the run, which
// may be ending for a Ctrl-Break.
void cleanup(uint16_t) {
    // The program goes home before the caches are restored, because that begins with the processor
    // it runs on and then visits target_index; both must be back in their places.
    const bool target_answers = release_test_resources();
    return_from_target();
    restore_caches_if_answering(target_answers);
}

void restore_machine() {
    // This may follow a clean-up that has done the same. cancel_command then finds no posted
    // command and returns at once, and no vector is still marked as borrowed.
    release_test_resources();
    if (processor_count < 2) remove_halt_loop();
    xms_disable_a20();
    outb(pic_master_mask, irq_mask_at_start);
    nmi_was_off ? nmi_off() : nmi_on();
}

// The order matters. A refusal or a closed A20 ends the run before restore_machine is registered,
// while there is no saved state to put back. The interrupt mask and NMI state are saved before the
// registration, since the handler writes both. Big real mode and the halt loop come after it, so
// that a failure there, such as no vector for the loop, is still followed by the restoring.
void take_over_machine() {
    // Under a memory manager the first descriptor-table load would stop the machine.
    if (!protected_mode_allowed()) {
        print_memory_manager_refusal();
        end_run(test_failed);
    }
    if (xms_enable_a20() != xms_ok) fail_run(Error::a20_closed);
    irq_mask_at_start = inb(pic_master_mask);
    nmi_was_off = nmi_is_off();
    at_exit(restore_machine);
    enter_big_real();
    install_halt_loop();
}

}  // namespace

int main() {
    kolmu_register(cleanup);
    // Each error block opens with the title, so it is read before take_over_machine, the first
    // step here that can end the run with one.
    read_module_title(sizeof module_title);
    run_settings.test_patterns = param_int_or("test_patterns", run_settings.test_patterns);
    verbose = kolmu_get_verbose();
    kolmu_param_int("target_proc", target_index);
    take_over_machine();
    // cleanup serves twice: after a test, and as the handler registered above for a run that is
    // cut short.
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .invalid_test = [] { return report_error(Error::invalid_test); },
        .run_test = run_with_fresh_table,
        .cleanup_after_test = cleanup,
    });
}

// memcheck: tests extended memory in the package's ranges, and base memory from code moved above 1 MiB.

#include "common/a20.h"
#include "common/cache.h"
#include "common/flat_memory.h"
#include "common/parameters.h"
#include "common/system_ports.h"
#include "modules/processor-memory/memcheck/dos_drivers.h"
#include "modules/processor-memory/memcheck/ecc_log.h"
#include "modules/processor-memory/memcheck/messages.h"
#include "modules/processor-memory/memcheck/settings.h"
#include "modules/processor-memory/memcheck/tests.h"
#include "runtime/format.h"
#include "runtime/ports.h"

namespace {

// The table below and the self-sense both use these numbers, so that the tests dropped are the
// ones listed.
constexpr uint8_t interleaved_march_test = 14;
constexpr uint8_t short_interleaved_march_test = 15;

// Compares what the machine shows with the parameters and writes back only the answers that
// differ. With 15.5 MiB found, top is 15 MiB and the range is 14 MiB from 1 MiB up.
TestResult mem_self_sense() {
    mem_read_parameters(ParameterKind::self_sense);
    // The CMOS may tell of part of a megabyte, which the tests would refuse as a range.
    const uint32_t top = mem_probe_size() / megabyte * megabyte;
    if (mem_range[0].start != megabyte)
        kolmu_write_long(selfsense_file, "mem_start_00", megabyte, Radix::hex);
    if (mem_range[0].size != top - megabyte)
        kolmu_write_long(selfsense_file, "mem_size_00", top - megabyte, Radix::hex);
    kolmu_write_string(display_file, "Memory Size:", ShortText("%ld Meg", top / megabyte));

    const bool has_log = event_log_present();
    if (has_log != report_ecc)
        kolmu_write_string(selfsense_file, "REPORT_ECC_ERRORS", has_log ? "YES" : "NO");

    // A buffer that could not be had comes back with size 0 and drops both tests as well.
    if (locate_test_buffer().size < largest_increment) {
        kolmu_drop_test(interleaved_march_test);
        kolmu_drop_test(short_interleaved_march_test);
        kolmu_write_string(display_file, "Warning:", "Not enough XMS memory to run some Memory tests");
    }
    return test_passed;
}

// Switches the cache back on for one test, since run_with_cache_off has switched it off before.
// The test and its arguments are template parameters, so each use is a plain function that fits
// into the table.
template <auto test, auto... arguments>
TestResult cached() {
    cache_enable();
    return test(arguments...);
}

constexpr Test tests[] = {
    {0, mem_self_sense},
    {1, test_refresh},
    {2, test_fixed_patterns},
    {3, test_address_in_address},
    {4, test_address_lines},
    {5, test_first_dwords},
    {6, test_walking_ones},
    {7, test_random_copy},
    {8, cached<test_random_copy>},
    {9, cached<test_fixed_patterns>},
    {10, cached<test_address_in_address>},
    {11, cached<test_walking_ones>},
    {12, cached<test_rom_words>},
    {interleaved_march_test, cached<test_interleaved_march, smallest_increment>},
    {short_interleaved_march_test, cached<test_interleaved_march, largest_increment>},
    {17, test_march},
    {18, test_inverted_address},
    {19, [] { return test_data_lines(8); }},
    {21, [] { return test_data_lines(64); }},
};

// `silent` is set anew before each test, so the quiet of a self-sense does not carry over into a
// real one. The cache is switched off only when its state could be saved.
TestResult run_with_cache_off(TestFunction test) {
    silent = during_self_sense();
    if (cache_save()) cache_disable();
    return test();
}

// Runs after a result and again at exit, so it must bear being repeated: the test buffer's handle
// and the base buffers are forgotten once they are given back. Interrupts come first, because a
// test may have ended with them off.
void mem_test_end() {
    enable_interrupts();
    nmi_on();
    disarm_refresh_timeout();
    release_test_buffer();
    cache_restore();
    clear_progress_line();
    free_base_buffers();
}

// The A20 gate is put back at every exit.
void cleanup(uint16_t) { mem_test_end(); }

// The checks come before any test, since the kernels need both flat access and an open A20 gate.
// With the gate shut, address 0x100000 would reach address 0.
TestResult prepare_machine() {
    // Under a memory manager the kernels' first descriptor-table load would stop the machine.
    if (!flat_init()) return mem_report_error(Error::memory_manager_loaded);
    if (!a20_on()) {
        // Every pattern meant for the second megabyte would land on DOS.
        kolmu_print(MSG_ERROR, "The A20 gate does not open; memory cannot be tested\n");
        return test_failed;
    }
    exclude_net_driver();
    return test_passed;
}

}  // namespace

int main() {
    // Registered before the machine is touched, so that the early return below is covered too.
    kolmu_register(cleanup);
    verbose = library_has_switch("/v");
    read_module_title(80);
    // Taken before the preparation, because a failure there is already reported under this test's
    // number.
    test_number = kolmu_next_test();
    if (prepare_machine() != test_passed) {
        kolmu_report_result(test_failed, test_number);
        return test_failed;
    }
    return run_tests(
        {
            .tests = tests,
            .exit_rule = ExitRule::or_of_results,
            .run_test = run_with_cache_off,
            .after_result = mem_test_end,
        },
        test_number);
}

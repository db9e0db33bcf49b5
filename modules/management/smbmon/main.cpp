// smbmon: tests an LM78 or LM79 hardware monitor over the SMBus or the ISA bus.

#include "modules/management/smbmon/lm78.h"
#include "modules/management/smbmon/tests.h"
#include "runtime/random.h"

namespace {

constexpr Test tests[] = {
    {0, mon_self_sense},         {1, check_registers},   {2, check_post_ram},     {3, check_value_ram},
    {4, check_voltages},         {5, check_temperature}, {6, check_fans},         {7, check_chassis_cover},
    {8, check_chassis_loopback}, {9, check_vid},         {10, check_comparators}, {20, reset_system},
    {21, show_register},         {22, set_register},
};

TestResult report_unknown_test() { return report_test_error(Error::invalid_test, test_number); }

}  // namespace

int main() {
    kolmu_register(mon_cleanup);
    config.seed = kolmu_get_seed();
    read_module_title(64);
    test_number = kolmu_next_test();

    // Self-sense is what supplies the settings, so it has to run without them.
    if (mon_read_config() != test_passed && !during_self_sense()) {
        kolmu_report_result(test_failed, test_number);
        return test_failed;
    }
    seed_random(config.seed);
    trace_progress("Seed = %u\n", config.seed);
    return run_tests(
        {.tests = tests, .exit_rule = ExitRule::last_result, .invalid_test = report_unknown_test},
        test_number);
}

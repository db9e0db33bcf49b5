// asicmon: tests the Brumal hardware-monitor ASIC.

#include "common/parameters.h"
#include "modules/management/asicmon/messages.h"
#include "modules/management/asicmon/parameters.h"
#include "modules/management/asicmon/sensors.h"
#include "modules/management/asicmon/start_up.h"
#include "modules/management/asicmon/tests.h"
#include "runtime/random.h"

namespace {

// Serves number 9, which passes without touching the ASIC.
TestResult do_nothing() { return test_passed; }

struct AsicTest {
    Test test;
    const char* name = nullptr;  // null: not listed
    const char* description = nullptr;
};

// Keep each entry at the position of its own number: announce_test looks names up by position,
// while the table below is filled by number.
constexpr AsicTest asic_tests[] = {
    {{0, write_self_sense_records}, "SELFSENSE", "detects BRUMAL ASIC and various parameters"},
    {{1, keep_registers}},
    {{2, check_registers}, "REGISTERS", "reads and writes random patterns to the registers"},
    {{3, check_fifo}, "FIFO", "overflows the fifo and checks the status bit"},
    {{4, write_byte}, "WRITE BYTE", "developer debug utility"},
    {{5, write_bit}, "WRITE BIT", "developer debug utility"},
    {{6, write_limits}},
    {{7, monitor_sensors}, "MONITOR SENSORS", "displays limits and sensors, updated per second"},
    {{8, reset_system}, "SYSTEM RESET", "resets the hardware"},
    {{9, do_nothing}},
    {{10, check_sensor_limits}, "SENSOR LIMITS", "violates sensor limits and checks status bits"},
    {{11, check_chassis_intrusion}, "CHASSIS INTRUSION", "checks signal against COVER parameter"},
    {{12, check_fan_divisors}, "FAN DIVIDE-BY", "attempts to reduce the period count by half"},
    {{13, check_chassis_loopback}, "CHASSIS LOOPBACK", "toggles intrusion signal through com port"},
};

// Worked out at compile time, so a number beyond the table does not compile. A duplicate number
// does compile: the later entry wins and another slot stays empty.
constexpr auto tests = [] {
    std::array<Test, std::size(asic_tests)> table{};
    for (const AsicTest& entry : asic_tests) table[entry.test.number] = entry.test;
    return table;
}();

constexpr uint16_t list_level = 1;
constexpr uint16_t dump_level = 2;

// Sets the verbose state itself, so the list appears without "/v". The loop counts with the global
// test_number because announce_test prints that, not its argument.
void list_tests() {
    verbose = true;
    verbose_level = list_level;
    for (test_number = 0; test_number < std::size(asic_tests); ++test_number) announce_test(test_number);
}

// Five rows of 16 registers, the first headed "00-0f" and the last "40-4f".
void dump_registers() {
    constexpr int dumped = 0x50, per_line = 16;
    for (int first = 0; first < dumped; first += per_line) {
        asic_debug(dump_level, "%2.2x-%2.2x:", first, first + per_line - 1);
        for (int i = 0; i < per_line; ++i) asic_debug(dump_level, " %2.2x", asic_reg_read(first + i));
        asic_debug(dump_level, "\n");
    }
}

// Runs one test and then prepares the state for the next. The seed changes after the test, so the
// first one still runs with the SEED parameter.
TestResult asic_dispatch(TestFunction test) {
    announce_test(test_number);
    const TestResult result = test();
    if (verbose_level == dump_level) dump_registers();

    // Each test has a seed of its own, so that the one in an error message repeats that test alone.
    param::seed.value = random_number();
    // The POST codes that the limits test draws from random_number repeat with the seed as well.
    seed_random(param::seed.value);
    clear_error_context();
    // Self-sense starts out quiet; from the second test on, errors are printed.
    quiet_flag = false;
    return result;
}

}  // namespace

// The argument picks the texts, but the number printed is the global test_number, so the two must
// agree.
void announce_test(uint8_t number) {
    if (number >= std::size(asic_tests) || !asic_tests[number].name) return;
    asic_debug(list_level, "%02d %s %s\n", test_number, asic_tests[number].name,
               asic_tests[number].description);
}

int main() {
    kolmu_register(cleanup);
    test_number = kolmu_next_test();
    quiet_flag = during_self_sense();
    // "/v!" is looked up first, and when it is there the next line does not look for "/v", which
    // leaves the level as "/v!" set it.
    exact_level = kolmu_switch_int("/v!", verbose_level);
    verbose = exact_level || kolmu_switch_int("/v", verbose_level);
    // Comes before asic_init, so that listing the tests needs no ASIC.
    if (library_has_switch("/sub")) {
        list_tests();
        return 0;
    }

    // Stays a failure unless run_tests replaces it, so a failed asic_init gives a failing exit
    // code.
    uint8_t exit_code = test_failed;
    if (asic_init()) {
        exit_code = run_tests(
            {.tests = tests, .exit_rule = ExitRule::or_of_results, .run_test = asic_dispatch}, test_number);
    } else {
        kolmu_report_result(test_failed, test_number);
    }
    cleanup(exit_code);
    return exit_code;
}

// siocheck: compares the YUT super-I/O chip's revision and configuration with the package.

#include "common/allowed_list.h"
#include "common/parameters.h"
#include "common/ranges.h"
#include "modules/peripheral/siocheck/messages.h"
#include "modules/peripheral/siocheck/yut.h"

namespace {

uint16_t base_port = yut_default_port;

// The port found goes only into the records: this run's later tests keep the one it started with.
TestResult self_sense() {
    for (const uint16_t port : yut_ports) {
        if (!yut_probe(port)) continue;
        update_record("base_port", port, Radix::hex);
        for (const YutRegister& entry : yut_registers) {
            update_record(entry.name, yut_read(port, entry.index), Radix::hex);
        }
        return test_passed;
    }
    return test_failed;
}

TestResult check_revision() {
    const AllowedList list = read_allowed_list({"revision_allowed_%02d", "revision_not_allowed_%02d"});
    if (list.kind == AllowedList::Kind::none) return test_passed;
    if (list.kind == AllowedList::Kind::both) return report_test_error(Error::both_revision_lists);
    for (int i = 0; i < list.count; ++i) trace("rev[%d] = %02XH\n", i, list.entries[i]);

    const uint8_t revision = yut_read(base_port, yut_revision_register);
    trace("actual_rev = %02XH\n", revision);
    return list.accepts(revision) ? test_passed : report_test_error(Error::revision_not_allowed, revision);
}

// "0,3,7"
void list_bit_numbers(uint8_t bits, char (&text)[16]) {
    char* out = text;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(bits >> bit & 1)) continue;
        if (out != text) *out++ = ',';
        *out++ = '0' + bit;
    }
    *out = '\0';
}

TestResult check_register(const YutRegister& entry) {
    const uint8_t value = yut_read(base_port, entry.index);
    uint16_t expected;
    if (!kolmu_param_int(entry.name, expected))
        return report_test_error(Error::missing_parameter, entry.name);
    const uint8_t bad_bits = (expected ^ value) & entry.checked_bits;
    if (bad_bits == 0) return test_passed;

    char positions[16];
    list_bit_numbers(bad_bits, positions);
    return report_test_error(Error::bad_register, entry.index, entry.name, expected, value, positions);
}

TestResult check_registers() {
    TestResult result = test_passed;
    for (const YutRegister& entry : yut_registers) result |= check_register(entry);
    return result;
}

TestResult show_registers() {
    kolmu_print(MSG_PROGRESS, "YUT Revision = %02XH\n", yut_read(base_port, yut_revision_register));
    for (const YutRegister& entry : yut_registers) {
        kolmu_print(MSG_PROGRESS, "%-7s = %02XH\n", entry.name, yut_read(base_port, entry.index));
    }
    return test_passed;
}

constexpr Test tests[] = {
    {0, self_sense},
    {1, check_revision},
    {2, check_registers},
    {3, show_registers},
};

TestResult run_if_chip_answers(TestFunction test) {
    if (during_self_sense()) return test();
    if (!ports_fit(base_port, yut_port_count))
        return report_test_error(Error::missing_parameter_or_switch, "base_port", "/port");
    if (yut_probe(base_port)) return test();
    return report_test_error(Error::chip_not_found, base_port);
}

}  // namespace

int main() {
    kolmu_register(trace_cleanup);
    read_verbose_and_title();
    get_switch_or_param("base_port", "/port", base_port);
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::any_failure,
        .run_test = run_if_chip_answers,
        .cleanup_after_test = trace_cleanup,
    });
}

// Reading back the data and control registers.

#include <array>

#include "modules/peripheral/lptcheck/messages.h"
#include "modules/peripheral/lptcheck/parallel_port.h"
#include "modules/peripheral/lptcheck/tests.h"
#include "runtime/poll.h"

namespace {

constexpr double watchdog_seconds = 5.0;

constexpr uint8_t data_patterns[] = {0xFF, 0x00, 0xAA, 0x55, 0xF0, 0x0F, 0xCC, 0x33};

constexpr auto control_patterns = [] {
    std::array<uint8_t, 32> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = i;
    return values;
}();

struct RegisterTest {
    LptRegister tested;
    LptRegister witness;
    uint8_t readable_bits;
    std::span<const uint8_t> patterns;
    Error miscompare;
};

// A floating bus gives the last value written back at any address. One such echo from the witness is chance.
TestResult check_register(const RegisterTest& test) {
    const Timeout watchdog(watchdog_seconds);
    int echoes = 0;
    for (const uint8_t pattern : test.patterns) {
        trace("Sending %02XH\n", pattern);
        lpt_write(test.tested, pattern);
        if (lpt_read(test.witness) == pattern) ++echoes;
        uint8_t received;
        const bool matched = poll_until(watchdog, [&] {
            received = lpt_read(test.tested) & test.readable_bits;
            return received == pattern;
        });
        trace("Recving %02XH\n", received);
        if (!matched) return report_test_error(test.miscompare, lpt, pattern, received);
    }
    return echoes >= 2 ? report_test_error(Error::bus_floating, lpt) : test_passed;
}

}  // namespace

TestResult check_data_register() {
    return check_register(
        {LptRegister::data, LptRegister::control, 0xFF, data_patterns, Error::data_miscompare});
}

TestResult check_control_register() {
    write_data(0xFF);
    return check_register(
        {LptRegister::control, LptRegister::data, 0x1F, control_patterns, Error::control_miscompare});
}

#include "common/system_ports.h"
#include "modules/processor-memory/memcheck/ecc_log.h"
#include "modules/processor-memory/memcheck/memory_map.h"
#include "modules/processor-memory/memcheck/messages.h"
#include "modules/processor-memory/memcheck/tests.h"
#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr double refresh_timeout_seconds = 3.0;
constexpr uint16_t sample_bytes = 256;
constexpr uint16_t retention_ticks = 80;

volatile uint8_t timeout_flag;

bool refresh_toggles() {
    timeout_flag = 0;
    kolmu_set_timeout(refresh_timeout_seconds, timeout_flag);
    // The limit is asked after every read, so that the wait ends at its 3 seconds and not at the end of a
    // batch of reads. Each question looks at the tick too: a failed timer stops the refresh request and the
    // tick alike.
    const uint8_t first = inb(system_control_port);
    const bool toggled = poll_until(TimeoutLimit(refresh_timeout_seconds, timeout_flag), [=] {
        return (inb(system_control_port) ^ first) & control_refresh_toggle;
    });
    disarm_refresh_timeout();
    return toggled;
}

TestResult check_sample(FarPtr sample) {
    TestResult result = test_passed;
    for (uint16_t i = 0; i < sample_bytes; ++i) {
        const uint8_t value = far_read_byte(sample + i);
        if (value != i) result = mem_report_error(Error::integrity, sample.linear() + i, i, value);
    }
    return result;
}

}  // namespace

void disarm_refresh_timeout() {
    if (!timeout_flag) kolmu_set_timeout(0.0, timeout_flag);
}

TestResult test_refresh() {
    if (!refresh_toggles()) return mem_report_error(Error::no_refresh);
    const FarPtr sample = allocate_base_buffer(BaseBuffer::save, sample_bytes);
    if (!sample) return test_failed;

    for (uint16_t i = 0; i < sample_bytes; ++i) far_write_byte(sample + i, i);
    const TestResult at_once = check_sample(sample);
    kolmu_delay(retention_ticks);
    if (at_once != test_passed || check_sample(sample) != test_passed) return test_failed;
    return check_for_new_ecc_events();
}

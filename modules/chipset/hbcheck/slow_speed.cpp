/*
 * Measures whether memory work runs faster with the cache on than off while the deturbo count is
 * set. hb_deturbo_test prepares the cache, the buffer and the interrupts; compare_speeds then sets
 * the count, times both phases and puts the registers back before judging.
 */
#include "common/cache.h"
#include "common/parameters.h"
#include "common/tsc.h"
#include "modules/chipset/hbcheck/host_bridge.h"
#include "modules/chipset/hbcheck/messages.h"
#include "modules/chipset/hbcheck/tests.h"
#include "modules/chipset/helpers/pci_access.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t work_bytes = 1024;
constexpr double phase_seconds = 0.2;
constexpr uint16_t default_tolerance_percent = 10;

// The count is the measure of speed: each phase lasts equally long, so more rounds mean faster
// work.
double count_rounds(FarPtr buffer, uint8_t fill) {
    double rounds = 0;
    for (const Timeout timeout(phase_seconds); !timeout.passed(); ++rounds) {
        far_fill(buffer, fill, work_bytes);
        far_fill(buffer, fill, work_bytes);
    }
    return rounds;
}

TestResult compare_speeds(PciLocation bridge, FarPtr buffer) {
    const int16_t tolerance = param_int_or("DETURBO_TOLERANCE", default_tolerance_percent);
    // Checked before any register is changed, so this return has nothing to restore.
    if (!cpu_has_tsc()) return chip_report_error(error::no_tsc);

    change_register(bridge, hb_configuration_register, 0, hb_deturbo_count);
    save_register(bridge, hb_error_command_register);
    const double count_on = count_rounds(buffer, 0x41);
    cache_disable();
    const double count_off = count_rounds(buffer, 0x42);
    cache_enable();
    restore_registers();

    // The tolerance is a share of the gap, not of the count. With 1000 rounds on, 400 off and 10
    // percent, 940 is compared with 400. Equal counts fail.
    const double adjusted = count_on - (count_on - count_off) * tolerance / 100;
    return adjusted > count_off ? test_passed : chip_report_error(error::not_slower);
}

}  // namespace

TestResult hb_deturbo_test() {
    cache_enable();
    const FarPtr buffer = far_alloc(work_bytes);
    if (!buffer) {
        cache_restore();
        return chip_report_error(error::no_work_buffer);
    }
    // Holds until the function returns, which keeps interrupt handlers from taking time out of
    // either count.
    const InterruptsOff interrupts_off;
    const TestResult result =
        bridges.empty() ? test_passed : compare_speeds(bridges.first().location, buffer);
    far_free(buffer);
    return result;
}

/*
 * Finds the chip and its module, records the memory sizes, ranges and flash checksum, and drops
 * the tests that the hardware cannot run. Values go to two files: in hex to selfsense_file and as
 * readable text to display_file. The order matters, because the steps share one window and move it
 * from the status register to the DRAM, the SRAM and the flash.
 */
#include "modules/storage/iopcheck/self_sense.h"

#include "common/module.h"
#include "modules/storage/iopcheck/memory_tests.h"
#include "modules/storage/iopcheck/parity.h"
#include "modules/storage/iopcheck/qdm.h"
#include "modules/storage/iopcheck/x470.h"
#include "runtime/format.h"

namespace {

// The lists overlap: without a module, test 16 is dropped once from here and once from
// parity_tests.
constexpr uint8_t module_tests[] = {2, 3, 4, 5, 8, 9, 16, 17};
constexpr uint8_t battery_tests[] = {8};
constexpr uint8_t parity_tests[] = {15, 16};

void drop(std::span<const uint8_t> tests) {
    for (const uint8_t test : tests) kolmu_drop_test2(test);
}

void record_size(const char* key, uint16_t size, const char* shown_as) {
    kolmu_write_int(selfsense_file, key, size, Radix::hex);
    kolmu_write_string(display_file, key, ShortText(shown_as, size));
}

void record_long(const char* key, uint32_t value, const char* shown_as) {
    kolmu_write_long(selfsense_file, key, value, Radix::hex);
    kolmu_write_string(display_file, key, ShortText(shown_as, value));
}

void record_range(RangeKeys keys, Range range) {
    record_long(keys.start, range.start, "%04Xh");
    record_long(keys.end, range.end, "%04lXh");
}

bool record_flash_checksum(Range range) {
    if (!map_flash()) return false;
    trace_progress("Calculating QDM FLASH Checksum from %04lXh to %04lXh ...", range.start, range.end);
    record_long(checksum_key, sum_flash(range, false), "%04Xh");
    return true;
}

}  // namespace

TestResult self_sense() {
    const bool found = qdm_find_x470();
    kolmu_write_string(display_file, "x470 JT Microprocessor:", found ? " Detected" : " Not Detected");
    if (!found || !map_sram_and_status()) return test_failed;
    const uint32_t status = read_module_status();
    const bool present = qdm_module_present();
    // Both are needed: the presence bit can outlive a module that has failed, and a status of all
    // ones means that nothing answers.
    const bool fitted = present && module_answers(status);
    kolmu_write_string(display_file, "x470 QDM Module:", fitted ? " Detected" : " NOT Detected");
    if (!fitted) drop(module_tests);
    if (battery_state(status) == 0) drop(battery_tests);
    // A module that says it is there but does not answer is broken; what it seems to hold is not recorded.
    if (present && !fitted) {
        drop(parity_tests);
        return test_failed;
    }

    x470_inbound_translate.write(dram_base);
    // An absent module does not end the run: the sizes are still measured and recorded, and only
    // the checksum and the parity test are left out.
    const auto megabytes = qdm_size_dram();
    if (!megabytes) return test_failed;
    record_size(dram_size_key, *megabytes, "%d MEG");
    record_range(dram_keys, {0, *megabytes * mb});

    // The sizing left the window on the DRAM.
    if (!map_sram_and_status()) return test_failed;
    const uint16_t kilobytes = qdm_size_sram();
    record_size(sram_size_key, kilobytes, "%dK");
    record_range(sram_keys, {0, kilobytes * kilobyte});

    // The defaults make both keys optional and cover the whole 1 MB; a range that does not fit
    // still fails.
    const auto flash = read_range(flash_keys, flash_base, flash_size, Range{0, flash_size});
    if (!flash) return test_failed;
    record_range(flash_keys, *flash);
    if (fitted && !record_flash_checksum(*flash)) return test_failed;

    // A parity failure only drops the parity tests; self_sense itself still passes.
    if (!fitted || test_parity_generation() != test_passed) drop(parity_tests);
    return test_passed;
}

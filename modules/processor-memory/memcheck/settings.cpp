/*
 * Turns the package's keys into the globals that the memory tests read. mem_read_parameters drives
 * it: the ECC log first, then the ranges, from numbered key pairs or from the probed memory size,
 * then the base memory flag, and for two kinds a seed and a pattern count. A bad range does not
 * stop the reading; it shows in the result returned at the end.
 */
#include "modules/processor-memory/memcheck/settings.h"

#include <algorithm>

#include "common/parameters.h"
#include "common/ranges.h"
#include "modules/processor-memory/memcheck/ecc_log.h"
#include "modules/processor-memory/memcheck/messages.h"
#include "runtime/clock.h"
#include "runtime/format.h"

MemoryRange mem_range[100];
uint16_t range_count;
bool report_ecc;
bool test_base_memory = true;
uint16_t random_seed;
uint16_t random_patterns;
uint16_t pseudo_random_pairs;

namespace {

constexpr uint32_t range_start_unit = megabyte / 2;
constexpr uint16_t default_pattern_count = 8;

// ecc_seen is cleared first so that, after a failed log check, it tells old events from some other
// failure. Only old events get the message that names a utility.
TestResult refuse_old_ecc_events() {
    ecc_seen = false;
    if (mem_check_ecc_log() == test_passed) return test_passed;
    if (!ecc_seen) return test_failed;
    char utility[256];
    const bool named = kolmu_param_string("ecc_clear_utility", utility) && utility[0] != '\0';
    return mem_report_error(Error::old_ecc_events, named ? utility : "the DMI Event Log clear utility");
}

TestResult refuse_key(const char* key, const char* explanation) {
    if (!silent) kolmu_print(MSG_DETAIL, explanation);
    return mem_report_error(Error::bad_parameter, key);
}

TestResult check_start(const char* key, uint32_t start) {
    if (start < megabyte)
        return refuse_key(key, "Tests Automatically Test Base Memory after Extended memory\n");
    // 0x180000 passes, being three units of 0x80000; 0x140000 leaves a remainder of 0x40000 and is
    // refused.
    if (start % range_start_unit != 0)
        return refuse_key(key, "Memory ranges must start on 512KB boundaries\n");
    return test_passed;
}

// Every test walks a range from its start up to start + size: past 4 GiB that sum wraps, and the walk would
// write the interrupt vectors and DOS. An empty range would pass having tested nothing.
TestResult check_end(const char* key, const MemoryRange& range) {
    // Zero gets through the multiple-of-1MB check in read_ranges, since 0 % megabyte is 0, so it
    // needs its own refusal.
    if (range.size == 0) return refuse_key(key, "Memory range sizes must be in increments of 1MB\n");
    if (!range_fits(range.start, range.size, physical_memory_top))
        return refuse_key(key, "Memory ranges must end at or below 4GB\n");
    return test_passed;
}

// The first pair that lacks a key breaks the loop before the increment, so range_count ends as the
// number of complete pairs in front of it. Results are ORed together, so a bad range does not keep
// later ones from being read and reported.
TestResult read_ranges() {
    TestResult result = test_passed;
    std::fill(std::begin(mem_range), std::end(mem_range), MemoryRange{});
    for (range_count = 0; range_count < std::size(mem_range); ++range_count) {
        MemoryRange& range = mem_range[range_count];
        const ShortText start_key("MEM_START_%2.2d", range_count);
        const bool has_start = kolmu_param_long(start_key, range.start);
        if (has_start) result |= check_start(start_key, range.start);

        const ShortText size_key("MEM_SIZE_%2.2d", range_count);
        const bool has_size = kolmu_param_long(size_key, range.size);
        if (range.size % megabyte != 0)
            result |= refuse_key(size_key, "Memory range sizes must be in increments of 1MB\n");
        if (has_start && !has_size)
            result |= refuse_key(size_key,
                                 "Detected a Memory Start parameter with no corresponding Size parameter\n");
        if (has_start && has_size) result |= check_end(size_key, range);
        if (!has_start || !has_size) break;
    }
    if (range_count == 0)
        return refuse_key("MEM_START_00", "No valid memory regions to test were specified\n");
    return result;
}

TestResult take_all_extended_memory() {
    mem_range[0] = {megabyte, mem_probe_size() - megabyte};
    range_count = 1;
    trace("Autoconfiguring memory start and size parameters\n");
    return test_passed;
}

// A seed from the clock lasts for the whole run.
void read_seed() {
    kolmu_param_int("random_seed", random_seed);
    for (int tries = 0; random_seed == 0 && tries < 1000; ++tries) {
        const TimeOfDay now = get_time();
        // The 16-bit seed holds the low four bits of the minute on top, then six bits of seconds
        // and six of hundredths. 21 min, 10 s and 70 hundredths give 0x5000 + 0x280 + 6 = 0x5286.
        // A result of 0 counts as no seed and is tried again.
        random_seed = now.minute * 4096 + now.second * 64 + (now.hundredths & 0x3F);
    }
}

uint8_t read_pattern_count(const char* key) {
    return std::max<uint8_t>(param_int_or(key, default_pattern_count, Radix::decimal), 1);
}

}  // namespace

TestResult mem_read_parameters(ParameterKind kind) {
    const bool testing = kind != ParameterKind::self_sense;
    report_ecc = param_initial("report_ecc_errors") == 'Y';
    if (report_ecc && testing && refuse_old_ecc_events() != test_passed) return test_failed;

    const bool automatic = testing && param_initial("auto_configure") == 'Y';
    const TestResult result = automatic ? take_all_extended_memory() : read_ranges();
    // For extended_only the key is not looked up and the flag is simply true. For the other kinds
    // it stays on unless the answer is 'N'.
    test_base_memory = kind == ParameterKind::extended_only || param_initial("test_base_memory") != 'N';
    if (kind == ParameterKind::random_copy) {
        read_seed();
        random_patterns = read_pattern_count("random_patterns");
    } else if (kind == ParameterKind::rom_words) {
        read_seed();
        // Rounds up so that an odd count keeps its last pattern: 8 gives 4 pairs, 5 gives 3 and 1
        // gives 1.
        pseudo_random_pairs = (read_pattern_count("pseudo_random_patterns") + 1) / 2;
    }
    return result;
}

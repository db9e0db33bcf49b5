/*
 * Reads sizes and address ranges from the package and refuses those that the memory cannot hold. A
 * refusal is reported here under the key at fault, so callers only need to stop on an empty
 * result.
 */
#include "modules/storage/iopcheck/ranges.h"

#include <algorithm>

#include "common/ranges.h"
#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/qdm.h"
#include "modules/storage/iopcheck/x470.h"

std::optional<uint16_t> required_number(const char* key) {
    uint16_t value;
    if (kolmu_param_int(key, value)) return value;
    report_test_error(Error::missing_parameter, key);
    return std::nullopt;
}

std::optional<Range> read_range(RangeKeys keys, uint32_t base, uint64_t size, std::optional<Range> defaults) {
    Range range = defaults.value_or(Range{});
    const auto read_offset = [&](const char* key, uint32_t& offset) {
        if (kolmu_param_long(key, offset) || defaults) return true;
        report_test_error(Error::missing_parameter, key);
        return false;
    };
    if (!read_offset(keys.start, range.start) || !read_offset(keys.end, range.end)) return std::nullopt;
    // The tests reach the memories a dword at a time, so the last dword may run up to 3 bytes past the end.
    const uint64_t top = std::min(size, physical_memory_top - base);
    // Rounds the length up to whole dwords: from 10h to 16h is 6 bytes, so the last dword ends at
    // 18h. In 64 bits, an end near 4 GiB cannot wrap to a small number and pass the check.
    const uint64_t last_byte_touched = range.start + (uint64_t{range.end} - range.start + 3) / 4 * 4;
    if (range.start >= top) {
        report_test_error(Error::missing_parameter, keys.start);
        return std::nullopt;
    }
    if (range.end <= range.start || !bounds_fit(range.start, last_byte_touched, top)) {
        report_test_error(Error::missing_parameter, keys.end);
        return std::nullopt;
    }
    return range;
}

std::optional<uint64_t> configure_dram_from_package() {
    const auto megabytes = required_number(dram_size_key);
    if (!megabytes) return std::nullopt;
    choose_dram_configuration(*megabytes);
    // Widened before the product, since 4096 MB would already overflow 32 bits. The chosen
    // configuration reaches the chip only when a window is next opened.
    return uint64_t{*megabytes} * mb;
}

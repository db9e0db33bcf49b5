#include "modules/storage/iopcheck/ranges.h"

#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/x470.h"

std::optional<uint16_t> required_number(const char* key) {
    uint16_t value;
    if (kolmu_param_int(key, value)) return value;
    report_test_error(Error::missing_parameter, key);
    return std::nullopt;
}

std::optional<Range> read_range(RangeKeys keys, uint32_t base, std::optional<Range> defaults) {
    constexpr uint32_t last_dword = 0xFFFFFFFC;
    const auto read_offset = [&](const char* key, uint32_t& offset) {
        if ((kolmu_param_long(key, offset) || defaults) && offset <= last_dword - base) return true;
        report_test_error(Error::missing_parameter, key);
        return false;
    };
    Range range = defaults.value_or(Range{});
    if (read_offset(keys.start, range.start) && read_offset(keys.end, range.end)) return range;
    return std::nullopt;
}

bool configure_dram_from_package() {
    const auto megabytes = required_number(dram_size_key);
    if (megabytes) choose_dram_configuration(*megabytes);
    return megabytes.has_value();
}

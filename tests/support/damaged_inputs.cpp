#include "tests/support/damaged_inputs.h"

#include "sim/machine/error.h"

std::vector<DamagedInput> with_each_byte_changed(std::span<const uint8_t> good) {
    std::vector<DamagedInput> versions;
    for (size_t at = 0; at < good.size(); ++at) {
        for (const uint8_t value : {uint8_t(~good[at]), uint8_t(0)}) {
            if (value == good[at] || (value == 0 && good[at] == 0xFF)) continue;
            DamagedInput version{sim::format("byte %zXh set to %02Xh", at, value),
                                 {good.begin(), good.end()}};
            version.bytes[at] = value;
            versions.push_back(std::move(version));
        }
    }
    return versions;
}

std::vector<DamagedInput> cut_at_each_length(std::span<const uint8_t> good) {
    std::vector<DamagedInput> versions;
    for (size_t length = 0; length < good.size(); ++length)
        versions.push_back({sim::format("cut to %zXh bytes", length), {good.begin(), good.begin() + length}});
    return versions;
}

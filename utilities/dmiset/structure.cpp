#include "utilities/dmiset/structure.h"

namespace {

// More than any BIOS has: handles that get this far run in a circle.
constexpr uint16_t most_structures = 1024;

}  // namespace

bool allocate(std::optional<FarBuffer>& block, uint16_t bytes) {
    if (block.emplace(bytes)) return true;
    report_test_error(Error::no_memory, bytes);
    return false;
}

bool DmiStructure::open() {
    return dmi_succeeded(dmi_get_info(dmi_)) && allocate(buffer_, dmi_.largest_structure);
}

bool DmiStructure::read(uint16_t& handle) {
    if (++reads_ > most_structures) {
        report_test_error(Error::bad_handle);
        return false;
    }
    far_fill(buffer_->start(), 0, dmi_.largest_structure);
    return dmi_succeeded(dmi_get_structure(handle, buffer_->start(), dmi_.dmi_selector));
}

bool DmiStructure::find(uint8_t type, Error when_missing) {
    if (!open()) return false;
    reads_ = 0;
    for (uint16_t handle = first_handle; handle != no_more_handles;) {
        if (!read(handle)) return false;
        if (header().type == type) return true;
    }
    report_test_error(when_missing, type);
    return false;
}

uint8_t DmiStructure::raw(uint32_t offset) const {
    return offset < dmi_.largest_structure ? far_read_byte(buffer_->start() + offset) : 0;
}

DmiText DmiStructure::dmi_string(uint8_t offset) const {
    DmiText string = {};
    if (byte(offset) == 0) return string;
    uint32_t at = header().length;
    for (int number = 1; number < byte(offset) && raw(at) != 0; ++number, ++at) {
        while (raw(at) != 0) ++at;
    }
    for (size_t i = 0; i + 1 < sizeof string.text && raw(at + i) != 0; ++i) string.text[i] = raw(at + i);
    return string;
}

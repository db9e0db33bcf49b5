// brgcheck's own error blocks.
#pragma once

#include "modules/chipset/helpers/messages.h"

namespace error {

constexpr ErrorBlock wrong_count = {
    0x001, Title::padded,
    "Configuration parameter mismatch.\nConfiguration parameter \"number_of_bridges\" = %d\n"
    "Detected number of KPB bridges = %d\n"};
// Reuses the shared protected_area_written block under brgcheck's own number.
constexpr ErrorBlock forwarded_write_reached_memory = protected_area_written.numbered(0x006);
// A bare number, since run_probing_test takes the code and not a block.
constexpr uint16_t no_memory_for_attribute_test = 0x007;

}  // namespace error

// The resource lists of an EISA function entry, as .ECU images and the ESCD hold them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <span>

using Bytes = std::span<const uint8_t>;

// In the order in which the lists follow one another.
enum Resource : uint8_t { memory_ranges, interrupts, dma_channels, port_ranges, port_initialisation };
inline constexpr Resource all_resources[] = {memory_ranges, interrupts, dma_channels, port_ranges,
                                             port_initialisation};

// The function information byte.
constexpr uint8_t info_type_string = 0x01;
constexpr uint8_t info_any_resource = 0x3E;
constexpr uint8_t info_free_form = 0x40;
constexpr uint8_t info_bit(Resource resource) { return 0x02 << resource; }

// 0 for a port initialisation whose size code is reserved.
size_t entry_size(Resource resource, uint8_t first_byte);

struct ResourceList {
    enum class End : uint8_t { last_entry, out_of_room, unknown_size };

    Bytes entries;  // whole ones; of an entry of unknown size, its first byte
    End end;
};

// The list at the start of `room`.
ResourceList measure_list(Resource resource, Bytes room);

#include "utilities/images/eisa_resources.h"

namespace {

constexpr uint8_t another_entry_follows = 0x80;

}  // namespace

size_t entry_size(Resource resource, uint8_t first_byte) {
    static constexpr uint8_t fixed_sizes[] = {7, 2, 2, 3};
    // By the width of the access, without and with a mask.
    static constexpr uint8_t initialisation_sizes[] = {4, 5, 7, 0, 5, 7, 11, 0};
    return resource == port_initialisation ? initialisation_sizes[first_byte & 7] : fixed_sizes[resource];
}

ResourceList measure_list(Resource resource, Bytes room) {
    size_t length = 0;
    while (length < room.size()) {
        const uint8_t first_byte = room[length];
        const size_t size = entry_size(resource, first_byte);
        if (size == 0) return {room.first(length + 1), ResourceList::End::unknown_size};
        if (size > room.size() - length) break;
        length += size;
        if (!(first_byte & another_entry_follows)) return {room.first(length), ResourceList::End::last_entry};
    }
    return {room.first(length), ResourceList::End::out_of_room};
}

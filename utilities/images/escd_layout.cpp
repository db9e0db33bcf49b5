#include "utilities/images/escd_layout.h"

#include <algorithm>

#include "runtime/text.h"

namespace {

constexpr size_t header_signature = 2;
constexpr char signature[] = "ACFG";
constexpr size_t header_board_count = 8;
constexpr size_t header_bytes = 12;
constexpr size_t board_header_bytes = 12;
constexpr size_t length_bytes = 2;
constexpr uint8_t first_running_number = 2;

// Takes a length byte and what it counts off `rest`; nothing when they are not all there.
std::optional<Bytes> take_counted(Bytes& rest) {
    if (rest.empty() || rest[0] >= rest.size()) return {};
    const Bytes taken = rest.subspan(1, rest[0]);
    rest = rest.subspan(1 + taken.size());
    return taken;
}

bool read_lists(Bytes rest, EscdFunction& function) {
    for (const Resource resource : all_resources) {
        if (!(function.information & info_bit(resource))) continue;
        const ResourceList list = measure_list(resource, rest);
        function.lists[resource] = list.entries;
        if (list.end != ResourceList::End::last_entry) return false;
        rest = rest.subspan(list.entries.size());
    }
    return true;
}

// After damage `function` holds what came before it.
bool read_function(Bytes rest, EscdFunction& function) {
    const auto selections = take_counted(rest);
    if (!selections || rest.empty()) return false;
    function.information = rest[0];
    rest = rest.subspan(1);
    if (function.information & info_type_string) {
        const auto type = take_counted(rest);
        if (!type) return false;
        function.number = number_at(*type, 0, 1);
    }
    const bool lists_are_whole = read_lists(rest, function);
    if (!(function.information & info_free_form)) return lists_are_whole;
    const auto free_form = take_counted(rest);
    function.free_form = free_form.value_or(Bytes{});
    return free_form.has_value();
}

bool walk_functions(uint8_t slot, Bytes rest, const EscdVisitor& visitor) {
    uint8_t running_number = first_running_number;
    while (rest.size() >= length_bytes) {
        const size_t length = number_at(rest, 0, length_bytes);
        if (length == 0) return true;
        if (length_bytes + length > rest.size()) break;
        EscdFunction function = {.slot = slot};
        const bool whole = read_function(rest.subspan(length_bytes, length), function);
        if (function.number == 0) function.number = running_number++;
        if (function.information & (info_any_resource | info_free_form)) visitor.function(function);
        if (!whole) break;
        rest = rest.subspan(length_bytes + length);
    }
    return false;
}

}  // namespace

Bytes bytes_from(Bytes bytes, size_t offset) { return bytes.subspan(std::min(offset, bytes.size())); }

uint32_t number_at(Bytes bytes, size_t offset, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
        value |= uint32_t{bytes[offset + i]} << 8 * i;
    return value;
}

Bytes take_entry(Resource resource, Bytes& list) {
    const Bytes entry = list.first(std::max<size_t>(entry_size(resource, list[0]), 1));
    list = list.subspan(entry.size());
    return entry;
}

Range memory_range(Bytes entry) {
    const uint32_t start = number_at(entry, 2, 3) * 256;
    const uint32_t kib = number_at(entry, 5, 2);
    return {start, kib == 0 ? UINT32_MAX : start + kib * 1024 - 1};
}

Range port_range(Bytes entry) {
    const uint32_t port = number_at(entry, 1, 2);
    return {port, port + (entry[0] & 0x1F)};
}

uint8_t escd_board_count(Bytes escd) { return number_at(escd, header_board_count, 1); }

// The header begins with the length in use, whose last word brings the sum of the bytes before it to 0.
bool escd_checksum_is_good(Bytes escd) {
    const size_t length = number_at(escd, 0, length_bytes);
    if (length < header_bytes + sizeof(uint16_t) || length > escd.size()) return false;
    const Bytes summed = escd.first(length - sizeof(uint16_t));
    uint16_t sum = number_at(escd, summed.size(), sizeof sum);
    for (const uint8_t byte : summed) sum += byte;
    return sum == 0;
}

bool escd_is_whole(Bytes escd) {
    return escd.size() >= header_bytes &&
           memcmp(escd.data() + header_signature, signature, sizeof signature - 1) == 0 &&
           escd_checksum_is_good(escd);
}

bool escd_walk(Bytes escd, const EscdVisitor& visitor) {
    Bytes rest = bytes_from(escd, header_bytes);
    for (int boards = escd_board_count(escd); boards > 0; --boards) {
        const size_t size = number_at(rest, 0, length_bytes);
        if (size < board_header_bytes || size > rest.size()) return false;
        const EscdBoard board = {.slot = rest[2],
                                 .id = number_at(rest, 4, 4),
                                 .slot_information = rest[8],
                                 .capabilities = rest[9]};
        if (visitor.board) visitor.board(board);
        if (!walk_functions(board.slot, rest.first(size).subspan(board_header_bytes), visitor)) return false;
        rest = rest.subspan(size);
    }
    return true;
}

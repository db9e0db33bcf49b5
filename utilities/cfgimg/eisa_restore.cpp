// Writing an .ECU image into the EISA configuration memory. Nothing is cleared before all of it has been
// checked.

#include <algorithm>

#include "runtime/text.h"
#include "utilities/cfgimg/ecu_image.h"
#include "utilities/cfgimg/tests.h"
#include "utilities/images/board_bios.h"
#include "utilities/images/eisa_resources.h"

namespace {

constexpr uint16_t utility_revision = 0x0100;

using EthernetAddress = std::array<uint8_t, 6>;
constexpr uint8_t our_address_prefix[] = {0x0A, 0x5C, 0x3E};

// The on-board controller's type string and the zeros behind it; the address begins in the last of them.
constexpr char controller_signature[41] = ",K7491,SCSI,NCRC700@";
constexpr uint16_t address_behind_signature = 40;

std::optional<EthernetAddress> read_ethernet_address() {
    constexpr size_t address_offset = 20;
    uint8_t buffer[64] = {};
    Registers registers(bios_ethernet_address);
    registers.cl = 1;
    registers.di = near_offset(buffer);
    if (!call_board_bios(registers)) return {};
    EthernetAddress address;
    memcpy(address.data(), buffer + address_offset, address.size());
    return address;
}

// False when the address would pass the block's end.
bool insert_address(const SlotBlock& block, const EthernetAddress& address) {
    for (uint16_t at = 0; at + sizeof controller_signature <= block.length; ++at) {
        if (!far_equal(block.bytes.start() + at, to_far(controller_signature), sizeof controller_signature))
            continue;
        at += address_behind_signature;
        if (at + address.size() > block.length) return false;
        far_copy(block.bytes.start() + at, to_far(&address), address.size());
        break;
    }
    return true;
}

// One function as a save packs it: the selections, the information byte, the type string, then the
// free-form data or the resource lists, each within the room that the BIOS's function block has for it. The
// BIOS would unpack anything else into the wrong places, or refuse it after the memory was cleared.
bool is_packed_function(Bytes entry) {
    if (entry.size() < 2 + selection_bytes || entry[0] != selection_bytes) return false;
    const uint8_t information = entry[1 + selection_bytes];
    Bytes rest = entry.subspan(2 + selection_bytes);
    if (information & info_type_string) {
        if (rest.empty() || rest[0] > type_string_room || rest[0] >= rest.size()) return false;
        // The BIOS keeps the string behind a zero, so a save would stop at one inside it.
        const Bytes text = rest.subspan(1, rest[0]);
        if (std::ranges::find(text, 0) != text.end()) return false;
        rest = rest.subspan(1 + text.size());
    }
    if (information & info_free_form)
        return !rest.empty() && rest[0] < resource_room && rest[0] + 1u == rest.size();
    for (const Resource resource : all_resources) {
        if (!(information & info_bit(resource))) continue;
        const ResourceList list =
            measure_list(resource, rest.first(std::min<size_t>(rest.size(), list_room[resource])));
        if (list.end != ResourceList::End::last_entry) return false;
        rest = rest.subspan(list.entries.size());
    }
    return rest.empty();
}

// The board's bytes, at least one function entry, the zero word, the checksum, and nothing behind it.
bool is_whole(const SlotBlock& block) {
    constexpr uint16_t largest_function = 2 + selection_bytes + 1 + type_string_room + resource_room;
    bool any_function = false;
    for (uint16_t at = board_bytes; at + sizeof(uint16_t) <= block.length;) {
        const uint16_t entry_length = far_read_word(block.bytes.start() + at);
        at += sizeof entry_length;
        if (entry_length == 0) return any_function && at + sizeof(uint16_t) == block.length;
        if (entry_length > largest_function || entry_length > block.length - at) return false;
        uint8_t entry[largest_function];
        far_copy(to_far(entry), block.bytes.start() + at, entry_length);
        if (!is_packed_function({entry, entry_length})) return false;
        any_function = true;
        at += entry_length;
    }
    return false;
}

// `in_file` tells a slot that the file has from one behind its end.
bool read_block(const ImageFile& image, bool first, SlotBlock& block, bool& in_file) {
    const int count = image.file().read(&block.length, sizeof block.length);
    if (count < 0 || block.length > largest_slot_block) return image.fail(Error::read_failed);
    if (count == 1 || (count == 0 && first)) return image.fail(Error::file_too_short);
    in_file = count != 0;
    // The BIOS looks at the first word of an empty slot's block too.
    if (!block.bytes.allocate(std::max<uint16_t>(block.length, 2))) return image.fail(Error::out_of_memory);
    return image.read_exactly(block.bytes.start(), block.length);
}

TestResult prepare_block(const ImageFile& image, const SlotBlock& block,
                         const std::optional<EthernetAddress>& address) {
    if (block.length == 0) return test_passed;
    if (address && memcmp(address->data(), our_address_prefix, sizeof our_address_prefix) != 0)
        return report_test_error(Error::illegal_ethernet_address, (*address)[0], (*address)[1],
                                 (*address)[2]);
    if (is_whole(block) && (!address || insert_address(block, *address))) return test_passed;
    return report_test_error(Error::read_failed, image.name());
}

TestResult change_eisa_memory(Registers& registers) {
    call_board_bios(registers);
    return registers.ah == 0 ? test_passed : report_test_error(Error::eisa_write_failed, registers.ah);
}

// The BIOS counts the slots itself, from the clearing on.
TestResult write_slots(std::span<const SlotBlock> blocks) {
    Registers clear(bios_clear_eisa_memory);
    clear.bx = utility_revision;
    if (change_eisa_memory(clear) != test_passed) return test_failed;
    for (const SlotBlock& block : blocks) {
        Registers write(bios_write_eisa_slot);
        write.cx = block.length;
        write.ds = block.bytes.start().segment;
        write.si = block.bytes.start().offset;
        if (change_eisa_memory(write) != test_passed) return test_failed;
    }
    return test_passed;
}

TestResult load_slots_from(const ImageFile& image, const std::optional<EthernetAddress>& address) {
    SlotBlock blocks[eisa_slots];
    // A save ends the file with a slot that has a board, so a file without one holds no configuration.
    bool ends_with_board = false;
    for (SlotBlock& block : blocks) {
        bool in_file = false;
        if (!read_block(image, &block == blocks, block, in_file) ||
            prepare_block(image, block, address) != test_passed)
            return test_failed;
        if (in_file) ends_with_board = block.length != 0;
    }
    uint8_t more;
    if (!ends_with_board || image.file().read(&more, 1) != 0)
        return report_test_error(Error::read_failed, image.name());
    return write_slots(blocks);
}

}  // namespace

TestResult restore_ecu_image() {
    return ImageFile(ecu_kind).restore_with(
        [](ImageFile& image) { return image.find_and_open() ? load_slots_from(image, {}) : test_failed; });
}

TestResult restore_ecu_with_address() {
    return ImageFile(ecu_kind).restore_with([](ImageFile& image) {
        if (!image.find_and_open(Error::read_failed)) return test_failed;
        const auto address = read_ethernet_address();
        return address ? load_slots_from(image, address) : report_test_error(Error::no_ethernet_address);
    });
}

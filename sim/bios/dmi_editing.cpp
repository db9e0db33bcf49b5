/*
 * Simulates the BIOS calls that change DMI structures, the switchboard value and the multiplexer.
 * A structure write takes two calls: control opens one field against a key, and set_structure then
 * uses up that permission. Handlers fill the caller's work buffer before most of their checks, and
 * writes pass through takes_write, which counts them and can drop them.
 */
#include "sim/bios/dmi_editing.h"

#include <utility>

#include "build_settings.h"

namespace sim {
namespace {

constexpr uint8_t change_byte = 0, change_string = 5;
constexpr uint8_t action_write = 1;
constexpr uint16_t access_denied = 0x92;
constexpr uint8_t switchboard_revision = 0x12;

// The result is an index into `keys`; open_field compares the caller's key with that entry.
int level_needed(uint8_t type, uint8_t field) { return type == 2 ? 1 : type == 3 && field == 0x08 ? 3 : 2; }

}  // namespace

DmiEditing::DmiEditing(Board& board)
    : keys{"", "Fetched1", settings::dmi_level2_key, settings::dmi_level3_key},
      memory_(board.memory),
      bios_(board.get<PnpBios>()) {
    bios_.functions[0x52] = [this](PnpArguments& arguments) { return set_structure(arguments); };
    bios_.functions[0x54] = [this](PnpArguments& arguments) { return control(arguments); };
}

// All of it, so that a buffer that is too small damages its neighbour.
void DmiEditing::use_work_buffer(uint32_t buffer, size_t bytes) {
    memory_.write_bytes(buffer, std::vector<uint8_t>(bytes, 0xEE));
}

// A lost write is still counted and its callers still report ok, so the loss shows only when the
// data is read back.
bool DmiEditing::takes_write() {
    ++writes;
    return !writes_lost;
}

uint16_t DmiEditing::set_structure(PnpArguments& arguments) {
    enum Request { command = 0, field = 1, mask = 2, value = 6, data_length = 10, handle = 14, data = 16 };
    // Each pointer() or word() takes the next argument, so the order of these statements is the
    // order of the parameters: request, work buffer, perform flag, selector.
    const uint32_t request = arguments.pointer();
    use_work_buffer(arguments.pointer(), bios_.largest_structure);
    const bool perform = arguments.word() & 1;
    if (arguments.word() != PnpBios::dmi_selector) return PnpBios::bad_parameter;

    const auto found =
        std::ranges::find(bios_.structures, memory_.read16(request + handle), &DmiStructure::handle);
    const uint8_t offset = memory_.read8(request + field);
    if (found == bios_.structures.end()) return PnpBios::bad_handle;
    // The exchange clears the permission before the comparison, so a mismatch or a mere check uses
    // it up too. After opening offset 5, a request for offset 6 is refused, and offset 5 must be
    // opened again. An unknown handle returns earlier and leaves the permission standing.
    if (std::exchange(open_field_, {}) != std::pair(found->handle, offset)) return PnpBios::read_only;
    if (!perform || !takes_write()) return PnpBios::ok;

    if (memory_.read8(request + command) == change_byte) {
        // The mask names the bits to keep, and the value is then ORed in: A5h with mask F0h and
        // value 03h becomes A3h.
        found->field(offset) =
            (found->field(offset) & memory_.read8(request + mask)) | memory_.read8(request + value);
        return PnpBios::ok;
    }
    std::string text = memory_.read_text(request + data);
    // The stated length includes the terminator, so "AB" needs 3. A request refused here has
    // already been counted as a write.
    if (memory_.read8(request + command) != change_string ||
        text.size() + 1 != memory_.read16(request + data_length)) {
        return PnpBios::bad_parameter;
    }
    // The maximum keeps a longer text whole; with a padded length of 8, "AB" gains six blanks.
    text.resize(std::max(text.size(), padded_length), ' ');
    found->string_at(offset) = text;
    return PnpBios::ok;
}

uint16_t DmiEditing::control(PnpArguments& arguments) {
    const uint16_t sub_function = arguments.word();
    const uint32_t block = arguments.pointer();
    const bool perform = arguments.word() & 1;
    if (arguments.word() != PnpBios::dmi_selector) return PnpBios::bad_parameter;
    // Recorded before the configured failures apply, so calls that are made to fail appear in the
    // list as well.
    if (sub_function == 0x4005)
        checked_opens.push_back(format("%s %s", perform ? "open" : "check", key_at(block + 1).c_str()));
    if (sub_function_failures.contains(sub_function)) return sub_function_failures[sub_function];
    // A check ends here with ok, whatever the sub-function number, and touches neither the block
    // nor the work buffer.
    if (!perform) return PnpBios::ok;

    switch (sub_function) {
        case 0x4000: return open_field(block);
        case 0x4001:
            use_work_buffer(pointer_at(block), bios_.gpnv_buffer_size);
            // Hands the caller the level 1 key, which open_field wants for fields of type 2.
            memory_.write_text(pointer_at(block + 4), keys[1]);
            return PnpBios::ok;
        case 0x4002:
            use_work_buffer(block, bios_.gpnv_buffer_size);
            bios_.clear_event_log();
            return PnpBios::ok;
        case 0x4004: return access_switchboard(block);
        case 0x4005: use_work_buffer(pointer_at(block + 9), bios_.gpnv_buffer_size); return PnpBios::ok;
        case 0x4006: return access_multiplexer(block);
        default: return PnpBios::unknown_sub_function;
    }
}

uint16_t DmiEditing::open_field(uint32_t block) {
    enum Block { type = 0, handle = 1, work_buffer = 3, field = 7, key = 8 };
    use_work_buffer(pointer_at(block + work_buffer), bios_.gpnv_buffer_size);
    const uint8_t offset = memory_.read8(block + field);
    if (memory_.read_text(block + key) != keys[level_needed(memory_.read8(block + type), offset)])
        return access_denied;
    // Only one field is open at a time: a further successful open replaces it, while a denied one
    // leaves it as it was.
    open_field_ = {memory_.read16(block + handle), offset};
    return PnpBios::ok;
}

uint16_t DmiEditing::access_switchboard(uint32_t block) {
    enum Block { action = 0, revision = 1, value = 2, work_buffer = 6 };
    use_work_buffer(pointer_at(block + work_buffer), bios_.gpnv_buffer_size);
    if (memory_.read8(block + action) != action_write) {
        memory_.write8(block + revision, switchboard_revision);
        memory_.write32(block + value, switchboard);
    } else if (takes_write()) {
        switchboard = memory_.read32(block + value);
    }
    return PnpBios::ok;
}

uint16_t DmiEditing::access_multiplexer(uint32_t block) {
    enum Block { action = 0, value = 2, work_buffer = 6, key = 10 };
    use_work_buffer(pointer_at(block + work_buffer), bios_.gpnv_buffer_size);
    // The key is needed for reading as well as for writing.
    if (key_at(block + key) != keys[2]) return access_denied;
    if (memory_.read8(block + action) != action_write) {
        memory_.write32(block + value, multiplexer);
    } else if (takes_write()) {
        multiplexer_writes.push_back(memory_.read32(block + value));
        // The list keeps the value as requested, while the stored one loses the stuck bits:
        // writing 3 with bit 0 stuck leaves 2.
        multiplexer = multiplexer_writes.back() & ~multiplexer_stuck_at_zero;
    }
    return PnpBios::ok;
}

}  // namespace sim

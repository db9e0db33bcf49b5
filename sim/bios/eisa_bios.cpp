/*
 * Keeps the configuration of EISA slots and serves it through interrupt 15h. A written block goes
 * through write_slot to unpack, which expands its packed entries into fixed 320-byte function
 * blocks that the read call hands out unchanged. Writing must follow a clearing call, which sets
 * the slot index back to the start.
 */
#include "sim/bios/eisa_bios.h"

namespace sim {
namespace {

enum Status : uint8_t {
    ok = 0,
    bad_slot = 0x80,
    bad_function = 0x81,
    empty_slot = 0x83,
    memory_full = 0x85,
    bad_call = 0x86,
    bad_configuration = 0x87
};

constexpr size_t board_bytes = 8, information = 0x22, type_string = 0x23, free_form = 0x73;

// Memory, interrupts, DMA, ports and port initialisation, whose entries tell their own size.
constexpr struct {
    size_t offset, entry_bytes;
} lists[] = {{0x73, 7}, {0xB2, 2}, {0xC0, 2}, {0xC8, 3}, {0x104, 0}};

struct Reader {
    const std::vector<uint8_t>& block;
    size_t at = 0;

    // The checked access throws std::out_of_range when a block ends early, which write_slot turns
    // into a status.
    uint8_t byte() { return block.at(at++); }
    uint16_t word() {
        // Read in its own statement, because the operands of | have no fixed order of evaluation.
        const uint8_t low = byte();
        return low | byte() << 8;
    }
    void copy(EisaBios::FunctionBlock& function, size_t offset, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) function.at(offset + i) = byte();
    }
};

void unpack_list(Reader& reader, EisaBios::FunctionBlock& function, size_t offset, size_t entry_bytes) {
    for (bool more = true; more;) {
        const uint8_t first = reader.block.at(reader.at);
        // Without a fixed size, the low two bits give a width of 1, 2 or 4 bytes and bit 2 doubles
        // it: 05h makes 3 + 2 * 2 = 7 bytes.
        const size_t bytes = entry_bytes ? entry_bytes : 3 + (1 << (first & 3)) * (first & 4 ? 2 : 1);
        reader.copy(function, offset, bytes);
        offset += bytes;
        more = first & 0x80;
    }
}

void unpack_function(Reader& reader, EisaBios::FunctionBlock& function) {
    reader.copy(function, board_bytes, reader.byte());
    const uint8_t present = function[information] = reader.byte();
    if (present & 0x01) reader.copy(function, type_string, reader.byte());
    // Peeks at the length so that it is copied along with the data. Free-form data starts at the
    // same offset as the first list, so it excludes the lists.
    if (present & 0x40) return reader.copy(function, free_form, 1 + reader.block.at(reader.at));
    for (size_t i = 0; i < std::size(lists); ++i) {
        if (present & 2 << i) unpack_list(reader, function, lists[i].offset, lists[i].entry_bytes);
    }
}

}  // namespace

EisaBios::EisaBios(Board& board) {
    // One function of 9 bytes: flags 05h announce the type string "COM" and one interrupt entry. A
    // zero length ends the functions, and the checksum is 4321h.
    slots[0] = unpack({0x5C, 0xD4, 0xA0, 0x01, 0x10, 0,    1, 0, 9, 0,    1,   0,
                       0x05, 3,    'C',  'O',  'M',  0x04, 0, 0, 0, 0x21, 0x43});
    board.firmware.serve_interrupt(0x15, [this](Call& call) {
        if (call.ah != 0xD8) return false;
        // A configured failure replaces the service, so such a call changes no slot.
        call.ah = failures.contains(call.ax) ? failures[call.ax] : serve(call);
        call.set_carry(call.ah != ok);
        return true;
    });
}

EisaBios::Slot EisaBios::unpack(const std::vector<uint8_t>& block) {
    Slot slot;
    Reader reader{block};
    FunctionBlock board{};
    reader.copy(board, 0, board_bytes);
    while (const uint16_t length = reader.word()) {
        const size_t end = reader.at + length;
        unpack_function(reader, slot.functions.emplace_back(board));
        // The entry's parts carry their own sizes, so their sum must agree with the stated length.
        if (reader.at != end) throw std::out_of_range("a function entry has the wrong length");
    }
    slot.checksum = reader.word();
    return slot;
}

uint8_t EisaBios::serve(Call& call) {
    if (call.al > 3) return bad_call;
    if (call.al == 3) return write_slot(call.memory.read_bytes(call.ds_si(), call.cx));
    if (call.al == 2) {
        slots = {};
        next_slot_ = 0;
        return ok;
    }
    if (call.cl >= slots.size()) return bad_slot;
    const Slot& slot = slots[call.cl];
    if (slot.functions.empty()) return empty_slot;
    if (call.al == 0) {
        call.cx = slot.checksum;
        return ok;
    }
    if (call.ch >= slot.functions.size()) return bad_function;
    call.memory.write_bytes(call.ds_si(), slot.functions[call.ch]);
    return ok;
}

// Slots are written in order, from the clearing on.
uint8_t EisaBios::write_slot(const std::vector<uint8_t>& block) {
    if (next_slot_ == slots.size()) return memory_full;
    try {
        // The right side is evaluated first, so a damaged block leaves the slot and the index
        // unchanged. An empty block stores an empty slot and moves on.
        slots[next_slot_++] = block.empty() ? Slot{} : unpack(block);
        return ok;
    } catch (const std::out_of_range&) {
        return bad_configuration;
    }
}

}  // namespace sim

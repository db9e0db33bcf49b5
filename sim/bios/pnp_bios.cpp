/*
 * Simulates a Plug and Play BIOS that a program finds through a "$PnP" header and calls through
 * the far entry point in it. serve reads the function number, applies injected failures, runs the
 * handler from `functions` and checks the argument left over. The handlers enumerate DMI
 * structures and GPNV areas by handle and copy GPNV data in and out. The event log is itself GPNV
 * area 1, so log_event and the GPNV functions work on the same bytes.
 */
#include "sim/bios/pnp_bios.h"

#include <cstring>
#include <numeric>

namespace sim {
namespace {

constexpr uint8_t end_of_log = 0xFF;
constexpr uint16_t event_log_bytes = 1024;

std::vector<uint8_t> make_header(FarAddress entry) {
    constexpr uint8_t length = 0x21, checksum = 0x08, entry_point = 0x0D, data_segment = 0x1B;
    std::vector<uint8_t> header = {'$', 'P', 'n', 'P', 0x10, length};
    header.resize(length);
    const uint32_t packed_entry = entry.packed();
    // The field lies at odd offset 0Dh, so the bytes are copied rather than stored through a wider
    // pointer.
    memcpy(&header[entry_point], &packed_entry, sizeof packed_entry);
    memcpy(&header[data_segment], &PnpBios::data_segment, sizeof PnpBios::data_segment);
    // The checksum byte is still 0 while the sum is taken, so the 33 finished bytes add up to 0
    // modulo 256. It has to come after the other fields.
    header[checksum] = -std::accumulate(header.begin(), header.end(), 0);
    return header;
}

// Area length, header start, data start, access by GPNV, log valid, change token, GPNV handle, header format.
std::vector<uint8_t> event_log_fields() {
    return {event_log_bytes & 0xFF,
            event_log_bytes >> 8,
            0,
            0,
            PnpBios::event_log_data_start,
            0,
            4,
            1,
            0,
            0,
            0,
            0,
            PnpBios::event_log_area,
            0,
            0,
            0,
            0};
}

}  // namespace

std::vector<uint8_t> DmiStructure::bytes() const {
    // Replaces the whole structure, header included, so its bytes need not agree with `type` or
    // `handle`.
    if (damaged) return *damaged;
    std::vector<uint8_t> bytes = {type, uint8_t(header_bytes + fields.size()), uint8_t(handle),
                                  uint8_t(handle >> 8)};
    for (const uint8_t byte : fields) bytes.push_back(byte);
    for (const std::string& text : strings)
        bytes.insert(bytes.end(), text.c_str(), text.c_str() + text.size() + 1);
    // The strings already carry their terminators, so one more zero ends the set: "AB" gives 41 42
    // 00 00. Without strings two zeros are needed.
    bytes.resize(bytes.size() + (strings.empty() ? 2 : 1));
    return bytes;
}

PnpBios::PnpBios(Board& board) {
    const auto rom =
        make_header(board.firmware.add_far_routine([this](Call& call) { call.ax = serve(call); }));
    // Views the ROM copy in simulated memory, not the local vector, so a change through `header`
    // is what the program reads.
    header = board.memory.cells().subspan(board.firmware.add_to_rom(rom).linear(), rom.size());

    functions[0x50] = [this](PnpArguments& arguments) { return get_dmi_information(arguments); };
    functions[0x51] = [this](PnpArguments& arguments) { return get_dmi_structure(arguments); };
    functions[0x55] = [this](PnpArguments& arguments) { return get_gpnv_information(arguments); };
    functions[0x56] = [this](PnpArguments& arguments) { return transfer_gpnv(arguments, false); };
    functions[0x57] = [this](PnpArguments& arguments) { return transfer_gpnv(arguments, true); };

    structures = {
        {0,
         0x00,
         {1, 2, 0x00, 0xF0, 3, 1, 0x80, 0x02, 0, 0, 0, 0, 0, 0},
         {"Sample BIOS", "1.00", "03/14/97"}},
        {1, 0x01, {1, 2, 3, 4}, {"Sample Systems", "Sample Server", "100-001", "SYS0001"}},
        {2, 0x02, {1, 2, 3, 4}, {"Sample Boards", "Sample Board", "200-002", "BRD0002"}},
        {3, 0x03, {1, 7, 2, 3, 4}, {"Sample Cases", "300-003", "CHS0003", "ASSET0004"}},
        {event_log_type, 0x10, event_log_fields()},
        {4, 0x20, {1, 3, 1, 2}, {"Socket 1", "Sample Processors"}},
    };
    gpnv_areas[0].assign(256, 0xFF);
    // Creates area 1 as well as filling it; log_event looks the area up with at(), which throws if
    // it is missing.
    clear_event_log();
}

DmiStructure& PnpBios::structure(uint8_t type) {
    const auto found = std::ranges::find(structures, type, &DmiStructure::type);
    if (found == structures.end()) throw RunError(format("the BIOS has no DMI structure of type %d", type));
    return *found;
}

void PnpBios::log_event(uint8_t type, uint32_t data1, uint32_t data2) {
    // The members pack into 8 + 4 + 4 = 16 bytes without padding, so the struct can be copied into
    // the log as it is.
    const struct {
        uint8_t type, length, time[6];
        uint32_t data1, data2;
    } record = {type, sizeof record, {0x97, 0x03, 0x14, 0x09, 0x26, 0x53}, data1, data2};
    std::vector<uint8_t>& log = gpnv_areas.at(event_log_area);
    // The first slot that starts with FFh is free, so FFh cannot serve as a record type. There is
    // room for (1024 - 16) / 16 = 63 records; once the log is full, an event is dropped silently.
    for (size_t at = event_log_data_start; at + sizeof record <= log.size(); at += sizeof record) {
        if (log[at] != end_of_log) continue;
        memcpy(&log[at], &record, sizeof record);
        return;
    }
}

void PnpBios::clear_event_log() { gpnv_areas[event_log_area].assign(event_log_bytes, end_of_log); }

uint16_t PnpBios::serve(const Call& call) {
    const uint16_t number = call.word_argument(0);
    // Comes before the lookup, so a failure can also be set for a function that has no handler.
    if (failures.contains(number)) return failures[number];
    if (!functions.contains(number)) return unknown_function;
    PnpArguments arguments(call);
    const uint16_t status = functions[number](arguments);
    // A handler must have taken its other arguments before it returns ok, or the wrong word is
    // compared here. Errors are exempt because a handler may return early with arguments still
    // unread, as get_gpnv_information does on a bad handle.
    if (status == ok && arguments.word() != data_segment)
        throw RunError(format("Plug and Play function %02Xh did not get the BIOS's data segment", number));
    return status;
}

uint16_t PnpBios::get_dmi_information(PnpArguments& arguments) {
    Memory& memory = arguments.memory;
    // Each pointer() moves on to the next argument, so the order of these statements is the order
    // of the caller's arguments.
    memory.write8(arguments.pointer(), dmi_revision);
    memory.write16(arguments.pointer(), structures.size());
    memory.write16(arguments.pointer(), largest_structure);
    memory.write32(arguments.pointer(), dmi_selector * 16);
    // The DMI segment runs up to the GPNV one: (EC00h - E800h) * 16 = 4000h bytes.
    memory.write16(arguments.pointer(), (gpnv_selector - dmi_selector) * 16);
    return ok;
}

// Handle 0 stands for the first structure, whatever its own.
uint16_t PnpBios::get_dmi_structure(PnpArguments& arguments) {
    Memory& memory = arguments.memory;
    const uint32_t handle_at = arguments.pointer();
    const uint32_t buffer = arguments.pointer();
    if (arguments.word() != dmi_selector) return bad_parameter;
    const uint16_t handle = memory.read16(handle_at);
    auto found =
        handle == 0 ? structures.begin() : std::ranges::find(structures, handle, &DmiStructure::handle);
    if (found == structures.end()) return bad_handle;
    memory.write_bytes(buffer, found->bytes());
    // Hands back the handle for the next call. Starting from 0, the caller gets the structures in
    // vector order until FFFFh says that there are no more.
    memory.write16(handle_at, ++found == structures.end() ? last_handle : found->handle);
    return ok;
}

uint16_t PnpBios::get_gpnv_information(PnpArguments& arguments) {
    Memory& memory = arguments.memory;
    const uint32_t handle_at = arguments.pointer();
    const uint16_t handle = memory.read16(handle_at);
    auto found = handle == 0 ? gpnv_areas.begin() : gpnv_areas.find(handle);
    if (found == gpnv_areas.end()) return bad_handle;
    // The buffer size is the same for every area and is reported apart from the area's own size. A
    // caller must allocate the former, since a read fills that much.
    memory.write16(arguments.pointer(), gpnv_buffer_size);
    memory.write16(arguments.pointer(), found->second.size());
    memory.write32(arguments.pointer(), gpnv_selector * 16);
    memory.write16(handle_at, ++found == gpnv_areas.end() ? last_handle : found->first);
    return ok;
}

// No area can be locked. A read gets the address of the lock word, a write the word itself.
uint16_t PnpBios::transfer_gpnv(PnpArguments& arguments, bool writing) {
    Memory& memory = arguments.memory;
    const auto found = gpnv_areas.find(arguments.word());
    const uint32_t buffer = arguments.pointer();
    // The value is dropped, but taking it moves the offset on by 2 or 4 bytes; otherwise the
    // selector would be read from the wrong place.
    writing ? arguments.word() : arguments.pointer();
    if (arguments.word() != gpnv_selector) return bad_parameter;
    if (found == gpnv_areas.end()) return bad_handle;
    if (writing) {
        // The area's present size sets how much is read, so a write cannot grow or shrink it.
        found->second = memory.read_bytes(buffer, found->second.size());
    } else {
        // Zeros the full buffer before the area goes over its start: a 256-byte area is followed
        // by 3840 zeros.
        memory.write_bytes(buffer, std::vector<uint8_t>(gpnv_buffer_size));
        memory.write_bytes(buffer, found->second);
    }
    return ok;
}

}  // namespace sim

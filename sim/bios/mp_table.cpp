/*
 * Publishes a floating pointer and an MP configuration table in a 512-byte block of ROM, the
 * pointer first and the table 16 bytes after it. The constructor gathers processor ids and I/O
 * APIC addresses, then publish writes both structures from the public fields. After changing a
 * field, call publish again, since the ROM is not updated by itself. table builds the bytes
 * without touching memory, and publish_table can put other bytes in their place.
 */
#include "sim/bios/mp_table.h"

#include <numeric>

#include "sim/devices/io_apic.h"

namespace sim {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t reserved_bytes = 512;
constexpr size_t pointer_bytes = 16, header_bytes = 0x2C;
constexpr uint8_t revision = 4;

enum EntryType : uint8_t { processor, bus, io_apic, io_interrupt, local_interrupt };

void put(Bytes& bytes, size_t offset, int size, uint32_t value) {
    for (int i = 0; i < size; ++i) bytes[offset + i] = value >> 8 * i;
}

Bytes record(std::string_view signature, size_t size) {
    Bytes bytes(signature.begin(), signature.end());
    bytes.resize(size);
    return bytes;
}

// The negated sum makes the bytes total 0 modulo 256, provided the checksum's own byte is still 0
// here and nothing changes afterwards.
uint8_t checksum(const Bytes& bytes) { return -std::accumulate(bytes.begin(), bytes.end(), 0); }

}  // namespace

MpTable::MpTable(Board& board)
    : memory_(board.memory), address_(board.firmware.add_to_rom(Bytes(reserved_bytes)).linear()) {
    for (const LocalApic& apic : board.get<ApicBus>().apics) processor_ids.push_back(apic.id);
    for (int i = 0; const IoApic* chip = board.find<IoApic>(i); ++i)
        io_apic_addresses.push_back(chip->address);
    publish();
}

Bytes MpTable::table() const {
    Bytes bytes = record("PCMP", header_bytes);
    uint16_t count = 0;
    const auto add_entry = [&](EntryType type, uint8_t id = 0, uint32_t address = 0) {
        constexpr uint8_t enabled = 1;
        const size_t start = bytes.size();
        bytes.resize(start + (type == processor ? 20 : 8));
        // Puts the type in byte 0, the id in byte 1 and the enabled flag in byte 3: processor 2
        // gives 00 02 00 01.
        put(bytes, start, 4, type | id << 8 | enabled << 24);
        put(bytes, start + 4, 4, address);
        ++count;
    };
    for (const uint8_t id : processor_ids) add_entry(processor, id);
    add_entry(bus);
    // The id follows from the entries so far: two processors and the bus make count 3, so the
    // first I/O APIC gets 11.
    for (const uint32_t address : io_apic_addresses) add_entry(io_apic, count + 8, address);
    add_entry(io_interrupt);
    add_entry(local_interrupt);

    // With two processors and one I/O APIC this is 44 + 2 * 20 + 4 * 8 = 116 bytes, in 6 entries.
    put(bytes, 0x04, 2, bytes.size());
    bytes[0x06] = revision;
    put(bytes, 0x22, 2, count);
    put(bytes, 0x24, 4, ApicBus::address);
    bytes[0x07] = checksum(bytes);
    return bytes;
}

void MpTable::publish() {
    Bytes pointer = record("_MP_", pointer_bytes);
    // With a default configuration the address stays 0, though the table is still written below.
    if (default_configuration == 0) put(pointer, 0x04, 4, address_ + pointer_bytes);
    pointer[0x08] = pointer_bytes / 16;
    pointer[0x09] = revision;
    pointer[0x0B] = default_configuration;
    pointer[0x0A] = checksum(pointer);

    std::ranges::copy(pointer, &memory_.cells()[pointer_address_]);
    publish_table(table());
}

void MpTable::move_pointer(uint32_t address) {
    // Clears the old place first, so that a search of memory does not find two pointers.
    std::ranges::fill(memory_.cells().subspan(pointer_address_, pointer_bytes), 0);
    pointer_address_ = address;
    publish();
}

void MpTable::publish_table(std::span<const uint8_t> bytes) {
    // The pointer takes 16 of the 512 bytes, which leaves 496 for the table.
    if (pointer_bytes + bytes.size() > reserved_bytes) throw RunError("the MP table is too long");
    const auto room = memory_.cells().subspan(table_address(), reserved_bytes - pointer_bytes);
    std::ranges::fill(room, 0);
    std::ranges::copy(bytes, room.begin());
}

uint32_t MpTable::table_address() const { return address_ + pointer_bytes; }

}  // namespace sim

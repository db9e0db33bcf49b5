#include "modules/processor-memory/mpcheck/mp_table.h"

#include <algorithm>
#include <optional>

#include "modules/processor-memory/mpcheck/apic.h"
#include "modules/processor-memory/mpcheck/big_real.h"
#include "modules/processor-memory/mpcheck/messages.h"
#include "runtime/program.h"

uint8_t processor_list[8];
uint8_t processor_count;
uint16_t current_index, target_index;
uint8_t current_apic, target_apic;

namespace {

constexpr uint32_t pointer_signature = 0x5F504D5F;  // "_MP_"
constexpr uint32_t default_local_apic = 0xFEE00000;
constexpr uint32_t default_io_apic = 0xFEC00000;
constexpr uint8_t second_io_apic_tests[] = {44, 45};

struct FloatingPointer {
    uint32_t signature;
    uint32_t table_address;
    uint8_t length, revision, checksum;
    uint8_t default_configuration, feature_byte2;
    uint8_t reserved[3];
};

struct TableHeader {
    uint32_t signature;
    uint16_t length;
    uint8_t revision, checksum;
    uint8_t maker_fields[26];
    uint16_t entry_count;
    uint32_t local_apic_address;
    uint32_t extended_table;
};
static_assert(sizeof(FloatingPointer) == 16 && sizeof(TableHeader) == 0x2C);

// Every entry starts like this, and only a processor's is longer.
struct TableEntry {
    enum Type : uint8_t { processor, bus, io_apic, io_interrupt, local_interrupt };

    Type type;
    uint8_t apic_id;
    uint32_t io_apic_address;

    static uint32_t size(Type type) { return type == processor ? 20 : 8; }
};

// Where a floating pointer may be, and how many bytes of it: a candidate's 16 bytes must lie inside.
struct SearchArea {
    FarPtr start;
    uint16_t length;

    bool holds(uint16_t offset) const { return offset + sizeof(FloatingPointer) <= length; }
};

// The bytes that so many candidates take.
constexpr uint16_t candidates(uint16_t count) { return count * sizeof(FloatingPointer); }

constexpr SearchArea search_areas[] = {
    {{0x0040, 0x10}, candidates(1024)}, {{0x9FC0, 0}, candidates(1024)}, {{0xF000, 0}, candidates(4095)}};

// A BIOS may also keep the pointer in the first KiB of its extended data area, or in the last KiB of base
// memory. Both come from words of the BIOS data area.
constexpr FarPtr extended_data_segment_word{0x0040, 0x0E}, base_memory_kib_word{0x0040, 0x13};
constexpr uint16_t kib = 1024;
constexpr uint32_t vectors_end = 0x400, base_memory_end = 0xA0000;

// The KiB at that address, when all of it is base memory above the interrupt vectors. The words may be 0 or
// nonsense on a BIOS that keeps no such area.
std::optional<SearchArea> kib_of_base_memory(uint32_t address) {
    if (address < vectors_end || address > base_memory_end - kib) return {};
    return SearchArea{FarPtr::from_linear(address), kib};
}

// The first KiB of the extended BIOS data area, whose segment the BIOS keeps at 40Eh.
std::optional<SearchArea> extended_data_area() {
    return kib_of_base_memory(uint32_t{far_read_word(extended_data_segment_word)} << 4);
}

// The last KiB of base memory, whose size in KiB the BIOS keeps at 413h.
std::optional<SearchArea> top_of_base_memory() {
    const uint16_t size = far_read_word(base_memory_kib_word);
    if (size == 0) return {};
    return kib_of_base_memory((uint32_t{size} - 1) * kib);
}

template <typename T>
T read_record(uint32_t address) {
    T record;
    flat_copy(to_far(&record).linear(), address, sizeof record);
    return record;
}

// The configuration table within the length that its header gives. The entry count may claim more: what
// follows the table is no part of it, and is often zeros, which would read as processors.
struct TableView {
    uint32_t address;
    uint16_t length;

    bool holds(uint32_t offset, uint32_t size) const { return offset + size <= length; }

    template <typename T>
    T read(uint32_t offset) const {
        return read_record<T>(address + offset);
    }
};

// Self-sense ends quietly: the board has no processors to record.
[[noreturn]] void no_usable_table() {
    if (test_number == self_sense_test) exit_program(test_failed);
    fail_run(Error::no_mp_table);
}

bool is_floating_pointer(FarPtr candidate) {
    if (far_read_dword(candidate) != pointer_signature) return false;
    uint8_t sum = 0;
    for (size_t i = 0; i < sizeof(FloatingPointer); ++i) sum += far_read_byte(candidate + i);
    return sum == 0;
}

// The first candidate of the area that is a floating pointer.
std::optional<FarPtr> find_pointer_in(const SearchArea& area) {
    for (uint16_t offset = 0; area.holds(offset); offset += sizeof(FloatingPointer)) {
        if (is_floating_pointer(area.start + offset)) return area.start + offset;
    }
    return {};
}

// The first match wins, so the later areas only count on a board whose pointer is in none of the fixed ones.
FarPtr mps_find_pointer() {
    for (const SearchArea& area : search_areas) {
        if (const auto found = find_pointer_in(area)) return *found;
    }
    for (const auto& area : {extended_data_area(), top_of_base_memory()}) {
        if (!area) continue;
        if (const auto found = find_pointer_in(*area)) return *found;
    }
    no_usable_table();
}

void trace_headers(FarPtr found_at, const FloatingPointer& pointer, const TableHeader& table) {
    trace_progress("float_sig at %lp\nfloat_sig %lx\nmps_ptr %lx\n", found_at, pointer.signature,
                   pointer.table_address);
    trace_progress("length %x\nspec rev %x\nchecksum %x\nfeature_bype1 %x\nfeature_byte2 %x\n",
                   pointer.length, pointer.revision, pointer.checksum, pointer.default_configuration,
                   pointer.feature_byte2);
    trace_progress("\nmps_sig %lx\ntab_length %x\nspec_rev %x\nchecksum %x\n", table.signature, table.length,
                   table.revision, table.checksum);
    trace_progress("entry count %x\nlocal apic_address %lx\n", table.entry_count, table.local_apic_address);
}

void add_processor(uint8_t apic_id) {
    if (processor_count < std::size(processor_list)) processor_list[processor_count++] = apic_id;
}

void add_io_apic(uint32_t address, uint16_t ordinal) {
    trace_progress("io apic entry\n");
    // Register tests write there.
    if (ordinal > 1 || !is_io_apic_address(address)) return;
    (ordinal == 0 ? first_io_apic : second_io_apic).address = address;
    trace_progress("%s io apic found at address %lx\n", ordinal == 0 ? "first" : "second", address);
}

// Returns the number of I/O APICs. Stops at the table's end, or at an entry that runs past it.
uint16_t walk_entries(const TableView& table, uint16_t entry_count) {
    uint16_t io_apic_count = 0;
    for (uint32_t offset = sizeof(TableHeader); entry_count > 0; --entry_count) {
        if (!table.holds(offset, sizeof(TableEntry::Type))) break;
        const uint32_t size = TableEntry::size(table.read<TableEntry::Type>(offset));
        if (!table.holds(offset, size)) break;
        const auto entry = table.read<TableEntry>(offset);
        switch (entry.type) {
            case TableEntry::processor:
                add_processor(entry.apic_id);
                trace_progress("apic entry id found = %d\n", entry.apic_id);
                break;
            case TableEntry::bus: trace_progress("bus entry\n"); break;
            case TableEntry::io_apic: add_io_apic(entry.io_apic_address, io_apic_count++); break;
            case TableEntry::io_interrupt: trace_progress("io interrupt entry\n"); break;
            case TableEntry::local_interrupt: trace_progress("local interrupt entry\n"); break;
            default: trace_progress("unknown entry\n");
        }
        offset += size;
    }
    return io_apic_count;
}

void drop_second_io_apic_tests() {
    for (const uint8_t test : second_io_apic_tests) kolmu_drop_test2(test);
}

uint8_t own_apic_id() { return apic_read(Apic::id) >> 24; }

}  // namespace

void mps_parse_table() {
    const FarPtr found_at = mps_find_pointer();
    const auto pointer = far_read<FloatingPointer>(found_at);
    processor_count = 0;
    // Also for a table that lists no I/O APIC: at address 0 its writes would hit the interrupt vectors.
    first_io_apic = {default_io_apic};
    second_io_apic = {};

    if (pointer.default_configuration) {
        local_apic_address = default_local_apic;
        add_processor(0);
        add_processor(1);
        if (test_number == self_sense_test) drop_second_io_apic_tests();
        return;
    }

    const auto header = read_record<TableHeader>(pointer.table_address);
    trace_headers(found_at, pointer, header);
    // The tests would write the local APIC's registers wherever the table puts them.
    if (header.length < sizeof header || !is_local_apic_address(header.local_apic_address)) no_usable_table();
    const uint16_t io_apic_count = walk_entries({pointer.table_address, header.length}, header.entry_count);
    if (io_apic_count != 2 && test_number == self_sense_test) {
        trace_progress("Removing second apic tests\n");
        drop_second_io_apic_tests();
    }
    local_apic_address = header.local_apic_address;
}

uint8_t own_processor_index() {
    return std::find(processor_list, processor_list + processor_count, own_apic_id()) - processor_list;
}

void find_current_processor() {
    current_apic = own_apic_id();
    current_index = own_processor_index();
}

void set_target_apic(uint16_t index) { target_apic = index < processor_count ? processor_list[index] : 0; }

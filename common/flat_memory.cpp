#include "common/flat_memory.h"

#include "common/descriptor.h"
#include "common/memory_manager.h"
#include "common/system_ports.h"
#include "runtime/far.h"
#include "runtime/ports.h"

// See protected_mode.S.
extern "C" uint32_t call_protected(uint32_t (*work)(const void*), const void* context,
                                   uint32_t page_directory);

MismatchInfo mismatch_info;
DescriptorTablePointer flat_gdt_pointer;

namespace {

// protected_mode.S knows the last three by their places.
enum Selector : uint16_t { flat_data_selector = 0x18, own_data_selector = 0x20, own_code_selector = 0x30 };

constexpr uint32_t no_paging = 0;

alignas(8) Descriptor flat_gdt[8];

// Runs `work` in protected mode. It may use its variables as ever and physical memory through flat_load and
// flat_store, but no far pointer: a segment value is no selector.
template <typename Work>
uint32_t in_protected_mode(const Work& work, uint32_t page_directory = no_paging) {
    // There is no interrupt table over there.
    const InterruptsOff interrupts_off;
    const uint8_t cmos_index = read_cmos_index();
    write_cmos_index(cmos_index | cmos_index_nmi_masked);
    const auto run = [](const void* context) -> uint32_t { return (*static_cast<const Work*>(context))(); };
    const uint32_t result = call_protected(run, &work, page_directory);
    write_cmos_index(cmos_index);
    return result;
}

template <typename T>
T read_one(uint32_t address, uint32_t page_directory = no_paging) {
    return in_protected_mode([=] { return flat_load<T>(address); }, page_directory);
}

template <typename T>
void write_one(uint32_t address, T value, uint32_t page_directory = no_paging) {
    in_protected_mode([=] { return flat_store(address, value); }, page_directory);
}

// A pass over `count` dwords, `step` bytes apart, each holding its own address XOR `inversion`.
struct AddressPass {
    uint32_t first;
    uint32_t count;
    int32_t step;
    uint32_t inversion;

    bool fill() const {
        for (uint32_t left = count, address = first; left > 0; --left, address += step) {
            flat_store(address, address ^ inversion);
        }
        return true;
    }

    bool check() const {
        for (uint32_t left = count, address = first; left > 0; --left, address += step) {
            const uint32_t actual = flat_load<uint32_t>(address);
            if (actual == (address ^ inversion)) continue;
            mismatch_info = {address ^ inversion, actual, address};
            return false;
        }
        return true;
    }
};

AddressPass inverted_pass(uint32_t start, uint32_t end) {
    return {start, end > start ? (end - start + 3) / 4 : 0, 4, UINT32_MAX};
}

}  // namespace

bool flat_init() {
    if (!protected_mode_allowed()) return false;
    flat_gdt[flat_data_selector / sizeof(Descriptor)] = Descriptor::flat_data();
    flat_gdt[own_data_selector / sizeof(Descriptor)] = Descriptor::data_64k(data_segment() << 4);
    flat_gdt[own_code_selector / sizeof(Descriptor)] = Descriptor::code_64k(code_segment() << 4);
    flat_gdt_pointer = {sizeof flat_gdt - 1, to_far(flat_gdt).linear()};
    return true;
}

uint8_t linear_read_byte(uint32_t address) { return read_one<uint8_t>(address); }
uint16_t linear_read_word(uint32_t address) { return read_one<uint16_t>(address); }
uint32_t linear_read_dword(uint32_t address) { return read_one<uint32_t>(address); }
void linear_write_byte(uint32_t address, uint8_t value) { write_one(address, value); }
void linear_write_word(uint32_t address, uint16_t value) { write_one(address, value); }
void linear_write_dword(uint32_t address, uint32_t value) { write_one(address, value); }

void flat_move(uint32_t source, uint32_t destination, uint32_t bytes) {
    in_protected_mode([=] {
        const int32_t step = source > destination ? 1 : -1;
        for (uint32_t left = bytes, offset = step > 0 ? 0 : bytes - 1; left > 0; --left, offset += step) {
            flat_store(destination + offset, flat_load<uint8_t>(source + offset));
        }
        return true;
    });
}

void flat_copy_dwords(uint32_t source, uint32_t destination, uint32_t count) {
    in_protected_mode([=] {
        const uint32_t end = source + 4 * count;
        for (uint32_t from = source, to = destination; from != end; from += 4, to += 4)
            flat_store(to, flat_load<uint32_t>(from));
        return true;
    });
}

void linear_fill_inverted(uint32_t start, uint32_t end) {
    in_protected_mode([=] { return inverted_pass(start, end).fill(); });
}

bool linear_verify_inverted(uint32_t start, uint32_t end) {
    return in_protected_mode([=] { return inverted_pass(start, end).check(); });
}

uint32_t flat_call(uint32_t (*routine)(const void* context), const void* context) {
    return in_protected_mode([=] { return routine(context); });
}

uint32_t paged_read_dword(uint32_t base, uint32_t index, uint32_t page_directory) {
    return read_one<uint32_t>(base + 4 * index, page_directory);
}

void paged_write_dword(uint32_t base, uint32_t index, uint32_t value, uint32_t page_directory) {
    write_one(base + 4 * index, value, page_directory);
}

PagedTestResult paged_memory_test(uint32_t base, uint32_t bytes, uint32_t page_directory) {
    const AddressPass ascending = {base, bytes / 4, 4, 0};
    const AddressPass descending = {base + bytes - 4, bytes / 4, -4, UINT32_MAX};
    const auto run_passes = [&] {
        for (uint32_t i = 0; i < ascending.count; ++i) flat_load<uint32_t>(base + 4 * i);
        ascending.fill();
        if (!ascending.check()) return PagedTestResult::ascending_mismatch;
        descending.fill();
        return descending.check() ? PagedTestResult::passed : PagedTestResult::descending_mismatch;
    };
    return PagedTestResult(
        in_protected_mode([&] { return static_cast<uint32_t>(run_passes()); }, page_directory));
}

/*
 * Finds the Plug and Play BIOS by scanning its ROM area, one paragraph at a time, for a signed
 * header, then calls its entry point with arguments gathered in a CallFrame. The DMI and GPNV
 * routines lay out their arguments and go through call_dmi, which uses the kept entry. The order
 * in which arguments are added is the order the BIOS sees, with the data segment last.
 */
#include "common/pnp_bios.h"

PnpSearch dmi_search_rule = PnpSearch::first_valid;

namespace {

constexpr uint32_t header_signature = 0x506E5024;  // "$PnP"
constexpr uint16_t header_length = 0x05;
constexpr uint16_t header_entry_point = 0x0D;
constexpr uint16_t header_data_segment = 0x1B;
// The data segment word at 1Bh ends just before 1Dh, so a header this long holds each field read
// here.
constexpr uint8_t bytes_with_all_fields = 0x1D;

enum Function : uint16_t {
    get_dmi_information = 0x50,
    get_dmi_structure = 0x51,
    set_dmi_structure = 0x52,
    control_dmi = 0x54,
    get_gpnv_information = 0x55,
    read_gpnv_data = 0x56,
    write_gpnv_data = 0x57,
};

// Empty until a search succeeds, so a failed search is repeated at the next call. Once it is set,
// `dmi_search_rule` is not read again.
std::optional<PnpEntry> kept_entry;

std::optional<PnpEntry> read_header(FarPtr header, uint8_t least_length) {
    const uint8_t length = far_read_byte(header + header_length);
    // The sum wraps at 256, so bytes adding up to 200h pass as 0. An empty header also sums to 0,
    // and only the length test turns it away.
    uint8_t sum = 0;
    for (uint8_t i = 0; i < length; ++i) sum += far_read_byte(header + i);
    if (length < least_length || sum != 0) return {};
    return PnpEntry{far_read_pointer(header + header_entry_point),
                    far_read_word(header + header_data_segment)};
}

PnpStatus call_dmi(CallFrame& call) {
    const auto entry = pnp_find_entry();
    return entry ? pnp_call(*entry, call) : pnp_no_entry;
}

// In real mode a selector is the storage's segment.
constexpr uint16_t selector_of(uint32_t storage_base) { return storage_base >> 4; }

}  // namespace

std::optional<PnpEntry> pnp_search(PnpSearch rule) {
    const bool in_f000 = rule == PnpSearch::first_in_f000;
    const uint32_t last_segment = in_f000 ? 0xFFFF : 0xFFFE;
    std::optional<PnpEntry> entry;
    // The 32-bit `segment` can reach 10000h and end the loop; 16 bits would wrap from FFFFh to 0
    // and go on.
    for (uint32_t segment = in_f000 ? 0xF000 : 0xE000; segment <= last_segment; ++segment) {
        const FarPtr header(segment, 0);
        if (far_read_dword(header) != header_signature) continue;
        if (in_f000) return read_header(header, bytes_with_all_fields);
        if (far_read_byte(header + header_length) == 0) continue;
        // Under last_match a later damaged header replaces an earlier good one with nothing; under
        // first_valid the scan moves on to the next.
        entry = read_header(header, 1);
        if (entry && rule == PnpSearch::first_valid) break;
    }
    return entry;
}

PnpStatus pnp_call(const PnpEntry& entry, CallFrame& call) {
    return far_call(entry.routine, call.word(entry.data_segment));
}

std::optional<PnpEntry> pnp_find_entry() {
    if (!kept_entry) kept_entry = pnp_search(dmi_search_rule);
    return kept_entry;
}

PnpStatus dmi_get_info(DmiInfo& info) {
    // Stays 0 when there is no entry to call, which makes the selector 0. A base of F0000h makes
    // it F000h.
    uint32_t storage_base = 0;
    uint16_t storage_size;
    CallFrame call;
    call.word(get_dmi_information).pointer(&info.revision).pointer(&info.structure_count);
    call.pointer(&info.largest_structure).pointer(&storage_base).pointer(&storage_size);
    const PnpStatus status = call_dmi(call);
    info.dmi_selector = selector_of(storage_base);
    return status;
}

PnpStatus dmi_get_structure(uint16_t& handle, FarPtr buffer, uint16_t dmi_selector) {
    CallFrame call;
    return call_dmi(call.word(get_dmi_structure).pointer(&handle).pointer(buffer).word(dmi_selector));
}

PnpStatus dmi_set_structure(FarPtr request, FarPtr work_buffer, DmiControl control, uint16_t dmi_selector) {
    CallFrame call;
    call.word(set_dmi_structure).pointer(request).pointer(work_buffer);
    return call_dmi(call.word(static_cast<uint8_t>(control)).word(dmi_selector));
}

PnpStatus dmi_control(uint16_t sub_function, FarPtr data, DmiControl control, uint16_t dmi_selector) {
    CallFrame call;
    call.word(control_dmi).word(sub_function).pointer(data);
    return call_dmi(call.word(static_cast<uint8_t>(control)).word(dmi_selector));
}

PnpStatus gpnv_get_info(uint16_t& handle, GpnvInfo& info) {
    uint32_t storage_base = 0;
    CallFrame call;
    call.word(get_gpnv_information).pointer(&handle).pointer(&info.buffer_size).pointer(&info.area_size);
    const PnpStatus status = call_dmi(call.pointer(&storage_base));
    info.gpnv_selector = selector_of(storage_base);
    return status;
}

PnpStatus gpnv_read(uint16_t handle, FarPtr buffer, uint16_t& lock, uint16_t gpnv_selector) {
    CallFrame call;
    return call_dmi(
        call.word(read_gpnv_data).word(handle).pointer(buffer).pointer(&lock).word(gpnv_selector));
}

PnpStatus gpnv_write(uint16_t handle, FarPtr buffer, uint16_t lock, uint16_t gpnv_selector) {
    CallFrame call;
    return call_dmi(call.word(write_gpnv_data).word(handle).pointer(buffer).word(lock).word(gpnv_selector));
}

// Each read puts a structure over the last one and moves `handle` on, so without a match `buffer`
// is left with the last structure read. A BIOS error ends the walk at once with that status and
// `found` still false.
PnpStatus dmi_find_structure(uint8_t type, FarPtr buffer, uint16_t dmi_selector, bool& found) {
    found = false;
    uint16_t handle = first_handle;
    // A chain with more links than there are handles is a circle.
    for (uint16_t links = 0; !found && handle != no_more_handles && links < no_more_handles; ++links) {
        if (const PnpStatus status = dmi_get_structure(handle, buffer, dmi_selector)) return status;
        found = far_read_byte(buffer) == type;
    }
    return pnp_ok;
}

// The Plug and Play BIOS: its entry point, its DMI structures and its general-purpose non-volatile areas.
#pragma once

#include <optional>

#include "runtime/far_call.h"

// The BIOS's return code, or pnp_no_entry.
using PnpStatus = uint16_t;
constexpr PnpStatus pnp_ok = 0x00;
constexpr PnpStatus pnp_no_entry = 0xFF;

struct PnpEntry {
    FarPtr routine;
    uint16_t data_segment;
};

// Which "$PnP" header counts when the BIOS area holds several. Its bytes must always sum to 0.
enum class PnpSearch : uint8_t {
    first_valid,    // from E000h up; empty and damaged headers are passed over
    last_match,     // from E000h up; only the last header that is not empty is looked at
    first_in_f000,  // from F000h up; only the first signature is looked at, and it must hold all our fields
};

// Searches afresh.
std::optional<PnpEntry> pnp_search(PnpSearch rule);

// `call` holds the function number and its arguments; the BIOS's data segment is added here.
PnpStatus pnp_call(const PnpEntry& entry, CallFrame& call);

// The entry point of the routines below, searched by `dmi_search_rule` and kept once it is found.
extern PnpSearch dmi_search_rule;
std::optional<PnpEntry> pnp_find_entry();

// A walk over structures or areas starts at the first handle and has ended when the BIOS hands back the
// other.
constexpr uint16_t first_handle = 0x0000;
constexpr uint16_t no_more_handles = 0xFFFF;

struct DmiInfo {
    uint8_t revision;
    uint16_t structure_count;
    uint16_t largest_structure;
    uint16_t dmi_selector;
};

struct GpnvInfo {
    uint16_t buffer_size;  // the least that a read or write buffer must hold
    uint16_t area_size;
    uint16_t gpnv_selector;
};

// Whether the BIOS carries a request out or only checks it.
enum class DmiControl : uint8_t { check_only, perform };

constexpr uint16_t gpnv_no_lock = 0xFFFF;

PnpStatus dmi_get_info(DmiInfo& info);

// Copies that structure into `buffer` and replaces `handle` with the next one.
PnpStatus dmi_get_structure(uint16_t& handle, FarPtr buffer, uint16_t dmi_selector);

PnpStatus dmi_set_structure(FarPtr request, FarPtr work_buffer, DmiControl control, uint16_t dmi_selector);
PnpStatus dmi_control(uint16_t sub_function, FarPtr data, DmiControl control, uint16_t dmi_selector);

// Describes that area and replaces `handle` with the next one.
PnpStatus gpnv_get_info(uint16_t& handle, GpnvInfo& info);

PnpStatus gpnv_read(uint16_t handle, FarPtr buffer, uint16_t& lock, uint16_t gpnv_selector);
PnpStatus gpnv_write(uint16_t handle, FarPtr buffer, uint16_t lock, uint16_t gpnv_selector);

// Reads structures into `buffer` (of the largest structure's size) up to the first of that type. When there
// is none the status is pnp_ok and `found` is false.
PnpStatus dmi_find_structure(uint8_t type, FarPtr buffer, uint16_t dmi_selector, bool& found);

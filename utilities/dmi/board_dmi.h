// The board BIOS's own DMI control sub-functions.
#pragma once

#include "common/pnp_bios.h"

// The status of a call for whose work buffer there was no memory.
constexpr PnpStatus dmi_no_work_buffer = 0xFFFF;

enum class DmiAction : uint8_t { read, write };

// A read that fails leaves the caller's values as they were.
PnpStatus dmi_switchboard(DmiAction action, uint16_t dmi_selector, uint32_t& value, uint8_t& revision);
PnpStatus dmi_mux(DmiAction action, uint8_t callers_byte, uint32_t& value, uint16_t dmi_selector);

// Has the BIOS hand out the key of write access level 1.
void dmi_fetch_code(uint16_t dmi_selector);

// Opens one field of a structure for writing, with the key of that write access level.
bool dmi_unlock(uint16_t level, uint8_t type, uint16_t handle, uint8_t field, uint16_t dmi_selector);

// The other way to open; it first asks whether the BIOS knows it.
PnpStatus dmi_unlock_checked(uint8_t callers_byte, uint16_t level, uint16_t dmi_selector);

// `work_buffer` has the buffer size of the log's GPNV area.
PnpStatus dmi_clear_event_log(FarPtr work_buffer, uint16_t dmi_selector);

#include "utilities/dmi/board_dmi.h"

#include "build_settings.h"
#include "runtime/text.h"

namespace {

enum SubFunction : uint16_t {
    open_for_writing = 0x4000,
    fetch_code = 0x4001,
    clear_event_log = 0x4002,
    switchboard = 0x4004,
    checked_open = 0x4005,
    multiplexer = 0x4006,
};

constexpr PnpStatus unsupported_sub_function = 0x85;
constexpr size_t key_length = 8;
static_assert(sizeof settings::dmi_level2_key <= key_length + 1 &&
              sizeof settings::dmi_level3_key <= key_length + 1);

// Levels 0 and 1 share this; the BIOS fills it in.
char fetched_key[key_length + 1];

struct [[gnu::packed]] OpenBlock {
    uint8_t type;
    uint16_t handle;
    uint32_t work_buffer;
    uint8_t field;
    char key[key_length + 1];
};

struct FetchBlock {
    uint32_t work_buffer;
    FarPtr key;
};

struct [[gnu::packed]] SwitchboardBlock {
    DmiAction action;
    uint8_t revision;
    uint32_t value;
    uint32_t work_buffer;
};

struct [[gnu::packed]] CheckedOpenBlock {
    uint8_t callers_byte;
    char key[key_length];
    uint32_t work_buffer;
};

struct [[gnu::packed]] MultiplexerBlock {
    DmiAction action;
    uint8_t callers_byte;
    uint32_t value;
    uint32_t work_buffer;
    char key[key_length];
};

// Into a field of zeros.
void put_key(char* field, uint16_t level) {
    const char* const keys[] = {"", fetched_key, settings::dmi_level2_key, settings::dmi_level3_key};
    if (level < std::size(keys)) memcpy(field, keys[level], strlen(keys[level]));
}

// The BIOS rewrites its non-volatile storage through a buffer that the caller lends it.
template <typename Block>
PnpStatus call_with_work_buffer(SubFunction function, Block& block, uint16_t dmi_selector,
                                DmiControl control = DmiControl::perform) {
    GpnvInfo area;
    uint16_t handle = first_handle;
    if (const PnpStatus status = gpnv_get_info(handle, area)) return status;
    const FarBuffer work_buffer(area.buffer_size);
    if (!work_buffer) return dmi_no_work_buffer;
    block.work_buffer = work_buffer.start().packed();
    return dmi_control(function, to_far(&block), control, dmi_selector);
}

}  // namespace

PnpStatus dmi_switchboard(DmiAction action, uint16_t dmi_selector, uint32_t& value, uint8_t& revision) {
    SwitchboardBlock block = {action, 0, value};
    const PnpStatus status = call_with_work_buffer(switchboard, block, dmi_selector);
    if (status == pnp_ok && action == DmiAction::read) {
        value = block.value;
        revision = block.revision;
    }
    return status;
}

PnpStatus dmi_mux(DmiAction action, uint8_t callers_byte, uint32_t& value, uint16_t dmi_selector) {
    MultiplexerBlock block = {action, callers_byte, value};
    put_key(block.key, 2);
    const PnpStatus status = call_with_work_buffer(multiplexer, block, dmi_selector);
    if (status == pnp_ok && action == DmiAction::read) value = block.value;
    return status;
}

void dmi_fetch_code(uint16_t dmi_selector) {
    FetchBlock block = {.key = to_far(fetched_key)};
    call_with_work_buffer(fetch_code, block, dmi_selector);
    fetched_key[key_length] = '\0';
}

bool dmi_unlock(uint16_t level, uint8_t type, uint16_t handle, uint8_t field, uint16_t dmi_selector) {
    if (level == 1) dmi_fetch_code(dmi_selector);
    OpenBlock block = {.type = type, .handle = handle, .field = field};
    put_key(block.key, level);
    return call_with_work_buffer(open_for_writing, block, dmi_selector) == pnp_ok;
}

PnpStatus dmi_unlock_checked(uint8_t callers_byte, uint16_t level, uint16_t dmi_selector) {
    CheckedOpenBlock block = {callers_byte};
    put_key(block.key, level);
    const PnpStatus status = call_with_work_buffer(checked_open, block, dmi_selector, DmiControl::check_only);
    if (status == unsupported_sub_function) return status;
    if (level == 1) dmi_fetch_code(dmi_selector);
    return call_with_work_buffer(checked_open, block, dmi_selector);
}

PnpStatus dmi_clear_event_log(FarPtr work_buffer, uint16_t dmi_selector) {
    return dmi_control(clear_event_log, work_buffer, DmiControl::perform, dmi_selector);
}

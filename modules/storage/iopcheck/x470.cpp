#include "modules/storage/iopcheck/x470.h"

#include "build_settings.h"
#include "common/flat_memory.h"
#include "modules/storage/iopcheck/messages.h"

PciLocation x470_location;

namespace {

constexpr X470Register bridge_control = bridge_register(0x40);
constexpr uint32_t bridge_control_cleared = 1 << 1;
constexpr uint32_t bridge_control_set = 1 << 5;
constexpr uint16_t bridge_settle_ticks = 3;

constexpr X470Register atu_command = atu_register(pci_command_register);
constexpr uint32_t atu_memory_master_invalidate = 0x16;

constexpr X470Register window_translate = window_register(0x0240);
constexpr X470Register dram_configuration = window_register(0x151C);
constexpr X470Register dram_refresh = window_register(0x152C);
constexpr uint32_t dram_refresh_setting = 0x204;

// Window offset 12NNh mirrors the ATU's configuration register NNh.
constexpr uint16_t atu_mirror = 0x1200;

constexpr uint32_t flash_window = 0x80000000;
constexpr uint32_t flash_translate = 0xFFE00000;

constexpr uint8_t dram_up_to_4_mb = 0x29;
constexpr uint8_t dram_up_to_16_mb = 0x2B;
constexpr uint8_t dram_up_to_64_mb = 0x2D;

struct Setting {
    uint16_t offset;
    uint32_t value;
    bool places_memory = false;  // an address, which must hold, or the memory is not where the host looks
};

// The addresses and timings of the DRAM, the flash and the SRAM.
constexpr Setting memory_controller_settings[] = {
    {x470_dram_base.offset, dram_base, true},
    {0x1500, 0x00470053},
    {0x1504, flash_base, true},
    {0x1508, 0x00040500},
    {0x150C, 0x00030300},
    {0x1510, sram_base, true},
    {0x1514, 0x00070702},
    {0x1518, 0x00050502},
};

// The ATU's expansion ROM: its limit, its base with the enable bit, and its translation.
constexpr Setting flash_settings[] = {{0x74, 0xFFF00000}, {0x30, flash_base | 1}, {0x78, flash_base}};

uint32_t window_base = register_window;
uint8_t mem_config_byte = dram_up_to_16_mb;

struct {
    X470Register target;
    uint32_t value;
} saved_registers[2];
int saved_count;

PciLocation location_of(X470Register::Space space) {
    return pci_location(pci_bus_of(x470_location), pci_device_of(x470_location),
                        space == X470Register::Space::atu);
}

// The read pushes the write out of the bridges' buffers.
void write_through(X470Register target, uint32_t value) {
    target.write(value);
    target.read();
}

void qdm_prepare_bridge() {
    bridge_control.write((bridge_control.read() & ~bridge_control_cleared) | bridge_control_set);
    kolmu_delay(bridge_settle_ticks);
}

// How error 6 names a register: by its host address behind the window, or by its configuration offset.
uint32_t error_address(X470Register target) {
    return target.space == X470Register::Space::window ? window_base + target.offset : target.offset;
}

// Behind a window that did not open, or a memory that was not placed where the host looks, every read gives
// all ones, which a test could take for the module's answer. So what places them must hold its address.
std::optional<WindowFault> check_holds(X470Register target, uint32_t value, uint32_t bits = UINT32_MAX) {
    const uint32_t held = target.read();
    if ((held & bits) == value) return std::nullopt;
    return WindowFault{error_address(target), value, held};
}

std::optional<WindowFault> place(X470Register target, uint32_t value) {
    target.write(value);
    return check_holds(target, value);
}

// The base register, and the window's own mirror of it, which answers only once the window is open.
std::optional<WindowFault> check_window(uint32_t base) {
    constexpr uint32_t address_bits = 0xFFFFFFF0;  // below them, the kind of space
    if (const auto fault = check_holds(x470_window_base, base, address_bits)) return fault;
    return check_holds(window_register(atu_mirror + x470_window_base.offset), base, address_bits);
}

// Error 6 for a fault.
bool window_opened(std::optional<WindowFault> fault) {
    if (fault) report_test_error(Error::register_access, fault->where, fault->expected, fault->actual);
    return !fault;
}

bool qdm_map_window(uint32_t base, uint32_t translate) {
    return require_x470() && window_opened(qdm_open_window(base, translate));
}

}  // namespace

std::optional<WindowFault> qdm_open_window(uint32_t base, uint32_t translate) {
    qdm_prepare_bridge();
    window_base = base;
    write_through(x470_window_base, base);
    atu_command.read();
    atu_command.write(atu_memory_master_invalidate);
    window_translate.write(translate);
    write_through(x470_window_base, base);
    if (const auto fault = check_window(base)) return fault;

    x470_inbound_translate.read();
    x470_inbound_translate.write(0);
    atu_register(x470_inbound_translate.offset - atu_mirror).read();
    x470_inbound_translate.read();

    dram_configuration.write(mem_config_byte);
    for (const auto& [offset, value, places_memory] : memory_controller_settings) {
        if (!places_memory) {
            write_through(window_register(offset), value);
        } else if (const auto fault = place(window_register(offset), value)) {
            return fault;
        }
    }
    dram_refresh.read();
    write_through(dram_refresh, dram_refresh_setting);
    return std::nullopt;
}

uint32_t X470Register::read() const {
    if (space == Space::window) return linear_read_dword(window_base + offset);
    return pcibios_read_dword(location_of(space), offset);
}

void X470Register::write(uint32_t value) const {
    if (space == Space::window) return linear_write_dword(window_base + offset, value);
    pcibios_write_dword(location_of(space), offset, value);
}

bool qdm_find_x470() {
    return pcibios_find_device(settings::chipset_vendor_id, settings::x470_device_id, 0, x470_location) &&
           !pci_failed;
}

bool require_x470() {
    if (qdm_find_x470()) return true;
    report_test_error(Error::no_processor);
    return false;
}

void choose_dram_configuration(uint16_t megabytes) {
    mem_config_byte = dram_up_to_16_mb;
    if (megabytes == 4) mem_config_byte = dram_up_to_4_mb;
    if (megabytes == 32 || megabytes == 64) mem_config_byte = dram_up_to_64_mb;
}

bool translate_window(uint32_t local_address) {
    return window_opened(place(x470_inbound_translate, local_address));
}

bool map_registers() { return qdm_map_window(register_window, register_window); }
bool map_dram() { return map_registers() && translate_window(dram_base); }
bool map_sram_and_status() { return map_registers() && translate_window(register_window); }

bool map_dram_for_parity() {
    if (!map_registers()) return false;
    x470_dram_base.read();
    if (!window_opened(place(x470_dram_base, parity_local_base))) return false;
    x470_atu_status.set_bits(atu_status_parity_error);
    return true;
}

bool map_flash() {
    if (!qdm_map_window(flash_window, flash_translate)) return false;
    for (const Setting& setting : flash_settings) {
        window_register(atu_mirror + setting.offset).write(setting.value);
        if (!window_opened(check_holds(atu_register(setting.offset), setting.value))) return false;
    }
    return true;
}

uint32_t save_register(X470Register target) {
    const uint32_t value = target.read();
    saved_registers[saved_count++] = {target, value};
    return value;
}

void restore_registers() {
    while (saved_count > 0) {
        const auto& [target, value] = saved_registers[--saved_count];
        target.write(value);
    }
}

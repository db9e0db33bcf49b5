/*
 * Routes a port range to the ASIC through the decode register of a PCI device and through the chip
 * select and device ports of an SIO, and can put both back. asic_sio_find must have succeeded
 * before asic_sio_setup, since it leaves behind the index port and device base that the exchange
 * uses. The first old values are kept for restore_decode, however often the setup runs.
 */
#include "modules/management/asicmon/decode.h"

#include <array>
#include <optional>

#include "common/pci_bios.h"
#include "runtime/ports.h"

namespace {

constexpr PciLocation trux_location = pci_location(0, 15);
constexpr uint16_t trux_decode_register = 0x38;
constexpr uint32_t trux_decode_enable = 1;

struct SioPlace {
    uint16_t index_port;  // the data port is the next one
    uint8_t id_bits;
};
// The masks drop the low bits of the ID: at 0x2E, 0xA0 to 0xA7 and 0xC0 to 0xC7 pass; at 0x15C,
// 0xA0 to 0xAF and 0xC0 to 0xCF do.
constexpr SioPlace sio_places[] = {{0x2E, 0xF8}, {0x15C, 0xF0}};

constexpr uint8_t sio_card_register = 0x06;
constexpr uint8_t sio_device_register = 0x07;
constexpr uint8_t sio_id_register = 0x20;
constexpr uint8_t sio_select_index_register = 0x23;
constexpr uint8_t sio_select_data_register = 0x24;
constexpr uint8_t sio_activate_register = 0x30;
constexpr uint8_t sio_base_high_register = 0x60;
constexpr uint8_t sio_base_low_register = 0x61;
constexpr uint8_t sio_decode_device = 8;

struct SioDecode {
    std::array<uint8_t, 3> chip_select;  // address high, address low, configuration
    std::array<uint8_t, 2> device_ports;
};
constexpr std::array<uint8_t, 2> device_ports_for_asic = {0x01, 0xF9};

uint16_t sio_port;
uint16_t sio_device_base;
std::optional<uint32_t> saved_trux_decode;
std::optional<SioDecode> saved_sio_decode;

uint8_t sio_read(uint8_t index) {
    outb(sio_port, index);
    return inb(sio_port + 1);
}

void sio_write(uint8_t index, uint8_t value) {
    outb(sio_port, index);
    outb(sio_port + 1, value);
}

// While this lives the logical device is selected and its ports answer.
class ConfigurationMode {
public:
    ConfigurationMode() {
        sio_write(sio_card_register, 0);
        sio_write(sio_device_register, sio_decode_device);
        activation_ = sio_read(sio_activate_register);
        sio_write(sio_activate_register, activation_ | 1);
    }
    // Writes to whichever device is selected at that moment, so nothing may select another while
    // the object lives.
    ~ConfigurationMode() { sio_write(sio_activate_register, activation_); }

private:
    uint8_t activation_;
};

// Returns what it replaced.
SioDecode exchange_sio_decode(const SioDecode& decode) {
    SioDecode old;
    for (size_t i = 0; i < decode.chip_select.size(); ++i) {
        sio_write(sio_select_index_register, i);
        // Read before it is overwritten; the index selected above serves both accesses.
        old.chip_select[i] = sio_read(sio_select_data_register);
        sio_write(sio_select_data_register, decode.chip_select[i]);
    }
    // Created ahead of the port accesses and kept until the return, because the device's ports
    // answer only while it is active.
    const ConfigurationMode mode;
    for (size_t i = 0; i < decode.device_ports.size(); ++i) {
        old.device_ports[i] = inb(sio_device_base + i);
        outb(sio_device_base + i, decode.device_ports[i]);
    }
    return old;
}

}  // namespace

void asic_trux_setup(uint16_t base) {
    const uint32_t old = pcibios_read_dword(trux_location, trux_decode_register);
    // A failed read is not kept, and a later call does not replace the saved value with one that
    // was set here.
    if (!saved_trux_decode && !pci_call_failed()) saved_trux_decode = old;
    // The addition sets the enable bit cleanly only for an even base: 0x600 becomes 0x601.
    pcibios_write_dword(trux_location, trux_decode_register, base + trux_decode_enable);
}

bool asic_sio_find() {
    for (const SioPlace& place : sio_places) {
        sio_port = place.index_port;
        const uint8_t id = sio_read(sio_id_register) & place.id_bits;
        if (id != 0xA0 && id != 0xC0) continue;
        const ConfigurationMode mode;
        sio_device_base = sio_read(sio_base_high_register) << 8;
        sio_device_base |= sio_read(sio_base_low_register);
        return true;
    }
    return false;
}

void asic_sio_setup(uint16_t base, uint8_t select_config) {
    const uint8_t high = base >> 8, low = base;
    const SioDecode old = exchange_sio_decode({{high, low, select_config}, device_ports_for_asic});
    // The exchange runs on each call, but only the first one returns the values from before any
    // setup.
    if (!saved_sio_decode) saved_sio_decode = old;
}

void restore_decode() {
    if (saved_sio_decode) exchange_sio_decode(*saved_sio_decode);
    if (saved_trux_decode) pcibios_write_dword(trux_location, trux_decode_register, *saved_trux_decode);
}

#include "modules/storage/pci_adapter/checked_pci.h"

#include "common/module.h"
#include "runtime/format.h"

namespace {

constexpr uint8_t mechanism_1 = 0x01;
constexpr uint8_t mechanism_2 = 0x02;
constexpr uint8_t special_cycles_1 = 0x10;
constexpr uint8_t special_cycles_2 = 0x20;
constexpr uint16_t base_address_flags = 0x0003;

#define STATUS_LINES                        \
    "Expected: AH = 0x00, Carry flag = 0\n" \
    "Received: AH = 0x%2.2X, Carry flag = %X\n"
#define READ_FAILED_LINE "BIOS indicates an error occurred trying to read device 0x%X on bus 0x%X\n"

std::nullopt_t fail(PciCall call, const char* format, ...) {
    char lines[320];
    va_list arguments;
    va_start(arguments, format);
    format_text_list(lines, format, arguments);
    va_end(arguments);
    report_pci_failure(call, lines);
    return std::nullopt;
}

std::nullopt_t fail_read(PciCall call, const char* format, PciLocation location) {
    return fail(call, format, location & 0xFF, pci_bus_of(location), pci_status, pci_failed);
}

std::optional<PciBiosInfo> aic78_pci_present() {
    const PciBiosInfo info = pcibios_info();
    if (!pci_call_failed() && info.signature == PciBiosInfo::pci_signature) return info;
    return fail(PciCall::presence,
                "BIOS indicates there is no PCI bus on this board.\n"
                "INT 0x1A, AH=0xB1, AL=0x01 failed.\n"
                "Expected: AH = 0x00, EDX = 0x20494350, Carry flag = 0\n"
                "Received: AH = 0x%2.2X, EDX = 0x%lX, Carry flag = %X\n",
                pci_status, info.signature, pci_failed);
}

void show_mechanisms(uint8_t bits) {
    constexpr char access_line[] =
        "Configuration mechanism #%d for accessing configuration space is supported\n";
    if (bits & mechanism_1) trace(access_line, 1);
    if (bits & mechanism_2) trace(access_line, 2);
    if (!(bits & (mechanism_1 | mechanism_2)))
        trace("No HW mechanism for accessing configuration space exists\n");

    constexpr char cycles_line[] = "Configuration mechanism #%d supports Special Cycles\n";
    if (bits & special_cycles_1) trace(cycles_line, 1);
    if (bits & special_cycles_2) trace(cycles_line, 2);
    if (!(bits & (special_cycles_1 | special_cycles_2))) trace("No Special Cycles are supported\n");
    trace("(AL = %X)\n", bits);
}

}  // namespace

bool aic78_pci_report() {
    const auto info = aic78_pci_present();
    if (!info) return false;
    trace("PCI BIOS Interface Version Number = %X.%2.2X   (BX = %4.4X)\n", info->version >> 8,
          info->version & 0xFF, info->version);
    show_mechanisms(info->mechanisms);
    trace("Last PCI Bus number = 0x%X   (CL = %X)\n", info->last_bus, info->last_bus);
    return true;
}

std::optional<PciLocation> aic78_pci_find_device(uint16_t vendor_id, uint16_t device_id, uint16_t index) {
    PciLocation location;
    if (pcibios_find_device(vendor_id, device_id, index, location) && !pci_failed) return location;
    return fail(PciCall::find_device,
                "BIOS indicates the PCI device with VENDOR ID 0x%4.4X DEVICE ID 0x%4.4X\n"
                "   and INDEX 0x%X does not exist\n"
                "INT 0x1A, AH=0xB1, AL=0x02 failed.\n" STATUS_LINES,
                vendor_id, device_id, index, pci_status, pci_failed);
}

std::optional<uint16_t> aic78_pci_read_word(PciLocation location, uint8_t offset) {
    const uint16_t value = pcibios_read_word(location, offset & ~1);
    if (!pci_call_failed()) return value;
    return fail_read(PciCall::read_word, READ_FAILED_LINE "INT 0x1A, AH=0xB1, AL=0x09 failed.\n" STATUS_LINES,
                     location);
}

std::optional<uint8_t> aic78_pci_read_byte(PciLocation location, uint8_t offset) {
    const uint8_t value = pcibios_read_byte(location, offset);
    if (!pci_call_failed()) return value;
    return fail_read(PciCall::read_byte, READ_FAILED_LINE STATUS_LINES, location);
}

std::optional<uint16_t> read_io_base(PciLocation location) {
    const uint16_t base =
        aic78_pci_read_word(location, pci_base_address_register).value_or(0) & ~base_address_flags;
    if (base == 0) return std::nullopt;
    return base;
}

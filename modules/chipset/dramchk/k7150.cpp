/*
 * Identifies a K7150-series controller and decodes its DRAM rows from PCI configuration space. The
 * controller type drives everything after the search: it selects the number of rows, the number of
 * boundary registers and the layout of the type bits. Register reads go through dmc_read_config,
 * which reports a failure itself, so the callers only pass the empty result on.
 */
#include "modules/chipset/dramchk/k7150.h"

#include "build_settings.h"
#include "modules/chipset/dramchk/messages.h"

namespace {

constexpr uint8_t dmc_pci_control_register = 0x50;
constexpr uint8_t dmc_ecc_enabled = 0x80;
constexpr uint8_t dmc_bank_boundary_register = 0x61;  // every second register from here
constexpr uint8_t dmc_row_type_high_register = 0x67;
constexpr uint8_t dmc_row_type_register = 0x68;
constexpr uint16_t boundary_unit_mib = 4;

// Printed in the access error as the BIOS function that failed. It names the word read because
// dmc_read_config uses that call even for a single byte.
constexpr uint8_t read_word_function = 0x09;

struct Model {
    uint16_t device_id;
    uint8_t rows;
    // How many boundary registers decode_sizes reads; rows beyond that number keep size 0.
    uint8_t boundaries;
};

// By ControllerType.
constexpr Model models[] = {
    {settings::k7177ja_device_id, 2, 2},
    {settings::k7199jb_device_id, 6, 3},
    {settings::k7177jc_device_id, 2, 2},
    {settings::k7150jd_device_id, 6, 3},
};

// A type that is not fitted is no error: another one may be.
std::optional<Controller> dmc_find_device(ControllerType type) {
    PciLocation location;
    pcibios_find_device(settings::chipset_vendor_id, models[type].device_id, 0, location);
    if (pci_call_failed()) return {};
    return Controller{type, location};
}

std::optional<uint8_t> read_and_trace(const Controller& controller, uint8_t offset, const char* name) {
    const auto value = dmc_read_config(controller, offset);
    if (value) trace("%s value = 0x%2.2x\n", name, *value);
    return value;
}

// The first two controllers have a pair of EDO bits for each row.
uint16_t paired_type(uint8_t bits, int row) { return bits >> 2 * row & 3 ? row_edo : row_fast_page; }

// The later two have a row's EDO bit and, four bits above it, its SDRAM bit.
uint16_t split_type(uint8_t bits, int row) { return (bits >> row & 1) | (bits >> (row + 4) & 1) << 1; }

bool decode_types(const Controller& controller, Rows& rows) {
    const bool two_registers = controller.type == k7150jd;
    const auto low = read_and_trace(controller, dmc_row_type_register,
                                    two_registers ? "JD Row type register low" : "Row type register");
    if (!low) return false;
    // With a single type register the low value stands in for the high one, so the check below
    // covers both cases.
    const auto high =
        two_registers ? read_and_trace(controller, dmc_row_type_high_register, "JD Row type register high")
                      : low;
    if (!high) return false;

    // The same byte means different things in the two layouts. For row 1, 0x04 in the paired
    // layout gives 1, EDO; in the split layout 0x20 has bit 1 clear and bit 5 set, which gives 2,
    // SDRAM.
    const bool paired = controller.type == k7177ja || controller.type == k7199jb;
    for (int row = 0; row < controller.row_count(); ++row)
        rows[row].type = paired ? paired_type(*low, row) : split_type(row < 4 ? *low : *high, row);
    return true;
}

bool decode_sizes(const Controller& controller, Rows& rows) {
    // Boundaries are running totals in units of 4 MiB, so a bank's size is its boundary less the
    // one before. Boundaries 0x02 and 0x04 give 8 MB each; a boundary equal to the previous one
    // means an empty bank.
    uint8_t start = 0;
    for (int bank = 0; bank < models[controller.type].boundaries; ++bank) {
        const auto end = read_and_trace(controller, dmc_bank_boundary_register + 2 * bank,
                                        ShortText("DRAM boundary register, Bank %d", bank));
        if (!end) return false;
        rows[bank].size = (*end - start) * boundary_unit_mib;
        start = *end;
    }
    return true;
}

}  // namespace

int Controller::row_count() const { return models[type].rows; }

std::optional<Controller> dmc_find_controller() {
    // The order of this list decides which controller is used if more than one is found.
    for (const ControllerType type : {k7177ja, k7199jb, k7177jc, k7150jd}) {
        if (const auto controller = dmc_find_device(type)) return controller;
    }
    report_test_error(Error::no_controller);
    return {};
}

std::optional<uint8_t> dmc_read_config(const Controller& controller, uint8_t offset) {
    // Reads the aligned word and picks the byte: offset 0x61 reads the word at 0x60 and returns
    // its high half, while 0x68 returns the low half.
    const uint16_t word = pcibios_read_word(controller.location, offset & ~1);
    if (!pci_call_failed()) return offset & 1 ? word >> 8 : word;
    report_test_error(Error::pci_access_failed, "read", pci_device_of(controller.location),
                      pci_bus_of(controller.location), read_word_function, pci_status, pci_failed);
    return {};
}

std::optional<Rows> dmc_decode_banks(const Controller& controller) {
    Rows rows;
    // Presets every row as empty, so entries that the controller does not have are still defined
    // for callers that walk the whole array.
    rows.fill({0, row_unknown});
    if (!decode_types(controller, rows) || !decode_sizes(controller, rows)) return {};
    for (int i = 0; i < controller.row_count(); ++i) {
        // Only rows with memory are named. Their types have been decoded to values from 0 to 3 by
        // now, so row_unknown is never used as an index.
        if (rows[i].size != 0)
            trace("Bank %d memory size = %u MB  type = %s\n", i, rows[i].size, row_type_names[rows[i].type]);
    }
    return rows;
}

bool dmc_supports_ecc() { return dmc_find_device(k7199jb).has_value(); }

// Gives false when no K7199JB is fitted and an empty result when its register could not be read,
// so callers must tell the two apart.
std::optional<bool> dmc_check_ecc() {
    const auto controller = dmc_find_device(k7199jb);
    if (!controller) return false;
    const auto control = dmc_read_config(*controller, dmc_pci_control_register);
    if (!control) return {};
    // The conversion to bool turns a set 0x80 into 1, which is why the two traces below show 0x80
    // and 0x01 for the same bit.
    const bool present = *control & dmc_ecc_enabled;
    trace("PCI Control register value = 0x%2.2x\n", *control & dmc_ecc_enabled);
    trace("ECC Present value = 0x%2.2x\n", present);
    return present;
}

#include "common/operator.h"
#include "common/parameters.h"
#include "utilities/dmiset/chassis.h"
#include "utilities/dmiset/structure.h"
#include "utilities/dmiset/tests.h"

namespace {

constexpr uint8_t scan_code_s = 0x1F;
constexpr uint8_t scan_code_n = 0x31;

constexpr ValueName processor_types[] = {
    {1, "Other"},          {2, "Unknown"},       {3, "Central Processor"},
    {4, "Math Processor"}, {5, "DSP Processor"}, {6, "Video Processor"},
};

constexpr ValueName processor_families[] = {
    {0x01, "Other"},         {0x02, "Unknown"},        {0x03, "8086"},
    {0x04, "80286"},         {0x05, "80386"},          {0x06, "80486"},
    {0x07, "8087"},          {0x08, "80287"},          {0x09, "80387"},
    {0x0A, "80487"},         {0x0B, "Pentium Family"}, {0x0C, "Pentium Pro"},
    {0x12, "M1 Family"},     {0x19, "K5 Family"},      {0x20, "Power PC Family"},
    {0x30, "Alpha Family"},  {0x40, "MIPS Family"},    {0x50, "SPARC Family"},
    {0x60, "68040 Family"},  {0x61, "68xxx"},          {0x62, "68000"},
    {0x63, "68010"},         {0x64, "68020"},          {0x65, "68030"},
    {0x70, "Hobbit Family"}, {0x80, "Weitek"},         {0x90, "PA-RISC Family"},
    {0xA0, "V30 Family"},
};

constexpr ValueName processor_states[] = {
    {0, "Unknown"},
    {1, "Enabled"},
    {2, "Disabled by User (via BIOS Setup)"},
    {3, "Disabled by System BIOS (POST Error)"},
    {4, "Idle"},
    {7, "Other"},
};

constexpr ValueName processor_upgrades[] = {
    {1, "Other"}, {2, "Unknown"},    {3, "Daughter Board"}, {4, "ZIF Socket"}, {5, "Replaceable Piggy Back"},
    {6, "None"},  {7, "LIF Socket"},
};

void print_bios(const DmiStructure& bios) {
    enum Field {
        version = 0x05,
        segment = 0x06,
        release_date = 0x08,
        rom_size = 0x09,
        characteristics = 0x0A
    };
    kolmu_print(MSG_PROGRESS,
                "  Version          = %s\n"
                "  Starting Address = %04Xh\n"
                "  Size             = %dKB\n"
                "  Release Date     = %s\n"
                "  ROM Size         = %dKB\n"
                "  Characteristics  = %08lX%08lXh\n",
                bios.dmi_string(version).text, bios.word(segment), (0x10000 - bios.word(segment)) * 16 / 1024,
                bios.dmi_string(release_date).text, (bios.byte(rom_size) + 1) * 64,
                bios.dword(characteristics + 4), bios.dword(characteristics));
}

void print_product(const DmiStructure& item) {
    enum Field { manufacturer = 0x04, product = 0x05, version = 0x06, serial_number = 0x07 };
    kolmu_print(MSG_PROGRESS,
                "  Manufacturer  = %s\n  Product       = %s\n  Version       = %s\n  Serial Number = %s\n",
                item.dmi_string(manufacturer).text, item.dmi_string(product).text,
                item.dmi_string(version).text, item.dmi_string(serial_number).text);
}

void print_chassis(const DmiStructure& chassis) {
    enum Field { manufacturer = 0x04, version = 0x06, serial_number = 0x07, asset_tag = 0x08 };
    const uint8_t type = chassis.byte(chassis_type_field);
    const bool has_lock = type & chassis_has_lock;
    kolmu_print(MSG_PROGRESS,
                "  Manufacturer  = %s\n"
                "  Type          = %02Xh %s%s\n"
                "  Version       = %s\n"
                "  Serial Number = %s\n"
                "  Asset Tag#    = %s\n%s",
                chassis.dmi_string(manufacturer).text, type, chassis_type_name(type),
                has_lock ? " /w lock" : "", chassis.dmi_string(version).text,
                chassis.dmi_string(serial_number).text, chassis.dmi_string(asset_tag).text,
                has_lock ? "Chassis Lock Present\n" : "");
}

void print_processor(const DmiStructure& cpu) {
    enum Field {
        socket = 0x04,
        type = 0x05,
        family = 0x06,
        manufacturer = 0x07,
        id = 0x08,
        version = 0x10,
        voltage = 0x11,
        external_clock = 0x12,
        max_speed = 0x14,
        current_speed = 0x16,
        status = 0x18,
        upgrade = 0x19
    };
    constexpr uint8_t status_populated = 0x40, status_state = 0x07;
    const auto voltage_if = [&](int bit, const char* text) {
        return cpu.byte(voltage) >> bit & 1 ? text : "";
    };
    kolmu_print(MSG_PROGRESS,
                "  Socket Site   = %s (%sopulated)\n"
                "  Type          = %s\n"
                "  Family        = %s\n"
                "  Manufacturer  = %s\n"
                "  Processor ID  = %08lX%08lXh\n"
                "  Version       = %s\n"
                "  Voltage       = %s%s%s\n"
                "  Ext. Clock    = %u MHz\n"
                "  Max Speed     = %u MHz\n"
                "  Current Speed = %u MHz\n"
                "  CPU Status    = %s\n"
                "  Upgrade       = %s\n",
                cpu.dmi_string(socket).text, cpu.byte(status) & status_populated ? "P" : "Unp",
                name_of(cpu.byte(type), processor_types), name_of(cpu.byte(family), processor_families),
                cpu.dmi_string(manufacturer).text, cpu.dword(id + 4), cpu.dword(id),
                cpu.dmi_string(version).text, voltage_if(0, "5V "), voltage_if(1, "3.3V "),
                voltage_if(2, "2.9V"), cpu.word(external_clock), cpu.word(max_speed), cpu.word(current_speed),
                name_of(cpu.byte(status) & status_state, processor_states),
                name_of(cpu.byte(upgrade), processor_upgrades));
}

void print_event_log(const DmiStructure& log) {
    const auto status_bit = [&](int bit) { return log.byte(log_status_field) >> bit & 1 ? "yes" : "no"; };
    kolmu_print(MSG_PROGRESS,
                "  Log Area Length         = %04Xh\n"
                "  Log Header Start Offset = %04Xh\n"
                "  Log Data Start Offset   = %04Xh\n"
                "  Access Method           = %02Xh\n"
                "  Log Status\n"
                "    Log area valid        = %s\n"
                "    Log area full         = %s\n"
                "  Log Change Token        = %08lXh\n"
                "  Access Method Address   = %08lXh\n",
                log.word(log_length_field), log.word(log_header_start_field), log.word(log_data_start_field),
                log.byte(log_access_method_field), status_bit(0), status_bit(1),
                log.dword(log_change_token_field), log.dword(log_address_field));
}

struct Printer {
    const char* title;
    void (*print_fields)(const DmiStructure&) = nullptr;
};

// By structure type.
constexpr Printer printers[] = {
    {"BIOS Information", print_bios},
    {"System Information", print_product},
    {"Board Information", print_product},
    {"Chassis Information", print_chassis},
    {"Processor Information", print_processor},
    {"Memory Controller Information"},
    {"Memory Module Information"},
    {"Cache Information"},
    {"Port Connector Information"},
    {"System Slots"},
    {"Onboard Devices Information"},
    {"OEM Strings"},
    {"System Configuration Options"},
    {"BIOS Language Information"},
    {"Group Associations"},
    {"System Event Log", print_event_log},
};

void print_structure(const DmiStructure& structure) {
    const DmiHeader header = structure.header();
    const Printer printer =
        header.type < std::size(printers) ? printers[header.type] : Printer{"Unsupported DMI Type"};
    kolmu_print(MSG_PROGRESS, "\n%s (Type %d, %d bytes)\n", printer.title, header.type, header.length);
    if (printer.print_fields) printer.print_fields(structure);
}

// False when the operator has seen enough.
bool ask_for_more(bool& pausing) {
    kolmu_print(MSG_PROMPT, "\n[S]top, [N]on-stop, or [M]ore? ");
    const uint8_t scan_code = wait_key() >> 8;
    kolmu_print(MSG_PROMPT, "\n");
    pausing = scan_code != scan_code_n;
    return scan_code != scan_code_s;
}

}  // namespace

TestResult dump_dmi_structures() {
    constexpr uint16_t any_type = 0xFFFF;
    uint16_t wanted_type = any_type;
    switch_number("/type", wanted_type);
    bool pausing = find_switch("/pause") || (!find_switch("/nopause") && param_initial("pause") == 'Y');

    DmiStructure structure;
    if (!structure.open()) return test_failed;
    const DmiInfo& dmi = structure.dmi();
    trace(
        "DMI Revision = %x.%x\nNumber of Structures = %d\nLargest Structure Size = %d bytes\nDMI Data Segment = %04Xh\n",
        dmi.revision >> 4, dmi.revision & 0xF, dmi.structure_count, dmi.largest_structure, dmi.dmi_selector);

    bool printed_one = false;
    for (uint16_t handle = first_handle; handle != no_more_handles;) {
        if (!structure.read(handle)) return test_failed;
        if (wanted_type != any_type && structure.header().type != wanted_type) continue;
        if (pausing && printed_one && !ask_for_more(pausing)) break;
        print_structure(structure);
        printed_one = true;
    }
    return test_passed;
}

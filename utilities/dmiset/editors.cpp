#include "runtime/text.h"
#include "utilities/dmi/board_dmi.h"
#include "utilities/dmiset/chassis.h"
#include "utilities/dmiset/new_value.h"
#include "utilities/dmiset/structure.h"

namespace {

constexpr uint16_t chassis_type_level = 2;

enum class Change : uint8_t { byte = 0, string = 5 };

struct [[gnu::packed]] SetRequest {
    Change command;
    uint8_t field;
    uint32_t change_mask;  // the bits that stay
    uint32_t change_value;
    uint16_t data_length;
    DmiHeader header;
    char data[value_size];
};

bool write_field(const DmiStructure& structure, const SetRequest& request, uint16_t level) {
    const DmiInfo& dmi = structure.dmi();
    std::optional<FarBuffer> work_buffer;
    if (!allocate(work_buffer, dmi.largest_structure)) return false;
    if (!dmi_unlock(level, request.header.type, request.header.handle, request.field, dmi.dmi_selector)) {
        report_test_error(Error::write_access_refused, level);
        return false;
    }
    // To the BIOS an empty string is the end of the structure's strings.
    if (request.command == Change::string && request.data_length <= 1) return true;
    return dmi_succeeded(
        dmi_set_structure(to_far(&request), work_buffer->start(), DmiControl::perform, dmi.dmi_selector));
}

// The BIOS may pad a string with blanks.
bool holds(DmiText stored, const char* value) {
    cut_trailing_blanks(stored.text);
    return same_text(stored.text, value);
}

}  // namespace

TestResult edit_dmi_string(const DmiStringEntry& entry) {
    DmiStructure structure;
    if (!structure.find(entry.type)) return test_failed;
    SetRequest request = {.command = Change::string, .field = entry.field, .header = structure.header()};
    DmiText stored = structure.dmi_string(entry.field);
    if (!get_new_string(entry, stored.text, request.data)) return report_test_error(Error::no_valid_string);
    if (holds(stored, request.data)) {
        trace("Current and new string value are the same.\n");
        return test_passed;
    }

    request.data_length = strlen(request.data) + 1;
    if (!write_field(structure, request, entry.write_access_level) || !structure.find(entry.type))
        return test_failed;
    stored = structure.dmi_string(entry.field);
    return holds(stored, request.data)
               ? test_passed
               : report_test_error(Error::string_not_written, request.data, stored.text);
}

TestResult edit_chassis_type() {
    DmiStructure chassis;
    if (!chassis.find(dmi_type_chassis)) return test_failed;
    const auto value = get_new_chassis_type(chassis.byte(chassis_type_field));
    if (!value) return report_test_error(Error::no_valid_chassis_type);
    if (*value == chassis.byte(chassis_type_field)) {
        trace("Current and new chassis type are the same.\n");
        return test_passed;
    }

    const SetRequest request = {Change::byte, chassis_type_field, 0xFFFFFF00, *value, 0, chassis.header()};
    if (!write_field(chassis, request, chassis_type_level) || !chassis.find(dmi_type_chassis))
        return test_failed;
    const uint8_t stored = chassis.byte(chassis_type_field);
    return stored == *value ? test_passed
                            : report_test_error(Error::chassis_type_not_written, *value, stored);
}

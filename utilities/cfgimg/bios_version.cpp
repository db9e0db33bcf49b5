// Showing the BIOS's identification, and telling the batch run through FLASH_CMD which BIOS image to flash.

#include "common/parameters.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "utilities/cfgimg/tests.h"
#include "utilities/images/batch_variables.h"
#include "utilities/images/bios_id.h"
#include "utilities/images/messages.h"

namespace {

constexpr char flash_variable[] = "FLASH_CMD";
constexpr char no_flash[] = "NONE";
constexpr FarPtr rom_version(0xF000, 0xE05E);
constexpr size_t short_version_length = 7;

struct Release {
    BiosText id;
    BiosText version;
    bool standard;  // the maker's own BIOS, not a customer's variant of it
};

bool read_required(const char* key, BiosText& value) {
    if (!kolmu_param_string(key, value.text)) {
        report_test_error(Error::missing_parameter, key);
        return false;
    }
    make_upper_case(value.text);
    return true;
}

// A stale value would have the batch flash the wrong image, so a full environment fails the test.
TestResult set_flash_variable(const char* value) {
    return master_setenv(flash_variable, value) ? test_passed
                                                : report_test_error(Error::write_failed, flash_variable);
}

TestResult leave_bios_alone(const char* reason) {
    kolmu_print(MSG_PROGRESS, reason);
    return set_flash_variable(no_flash);
}

// The image is that of `preferred_key` when the package has it.
TestResult set_flash_cmd(const char* image_key, const char* preferred_key = nullptr) {
    char image[80];
    if (!(preferred_key && kolmu_param_string(preferred_key, image)) && !kolmu_param_string(image_key, image))
        return report_test_error(Error::missing_parameter, image_key);
    kolmu_print(MSG_PROGRESS, "BIOS needs updating.  FLASH image file: \"%s\"\n", image);
    return set_flash_variable(image);
}

bool is_standard(const BiosId& bios, const BiosText& id) {
    if (bios.format != IdFormat::two_runs) return id.text[bios.id_length() - 1] == ' ';
    const char* separator = id.text + run_length(id.text);
    return *separator != '\0' && starts_with_ignoring_case(separator + 1, "86");
}

BiosText installed_version(const BiosId& bios) {
    BiosText version;
    if (bios.format == IdFormat::behind_version) {
        version = first_characters(bios.answer.text, short_version_length);
    } else if (bios.format == IdFormat::old_service) {
        kolmu_print(MSG_PROGRESS, "Trying old method to get BIOS Version.\n");
        far_copy(to_far(version.text), rom_version, short_version_length);
    } else {
        version = bios.answer_up_to_space();
        make_upper_case(version.text);
    }
    return version;
}

// Makes `id` that of this board's standard BIOS, and returns what the package's keys for it begin with.
BiosText name_standard_bios(const BiosId& bios, BiosText& id) {
    const BiosText installed = bios.identification();
    if (bios.format == IdFormat::two_runs) {
        const BiosText board = first_characters(installed.text, run_length(installed.text));
        format_text(id.text, "%s_86", board.text);
        return board;
    }
    id = installed;
    for (size_t i = 1; i < strlen(installed.text); ++i) {
        if (is_digit(installed.text[i - 1])) id.text[i] = ' ';
    }
    return stem_of(id.text);
}

void show_release(const char* id_format, const char* version_format, const Release& release) {
    kolmu_print(MSG_PROGRESS, id_format, release.id.text);
    kolmu_print(MSG_PROGRESS, version_format, release.version.text);
}

TestResult decide(const BiosId& bios, const Release& current, const Release& desired, const char* image_key) {
    show_release("  Current BIOS ID:       \"%s\"\n", "  Current BIOS VERSION:  \"%s\"\n", current);
    show_release("  Desired BIOS ID:       \"%s\"\n", "  Desired BIOS VERSION:  \"%s\"\n", desired);
    if (same_text(current.id.text, desired.id.text)) {
        if (!same_text(current.version.text, desired.version.text)) return set_flash_cmd(image_key);
        return leave_bios_alone("Current BIOS is the latest version; no update required.\n");
    }
    if (current.standard && !desired.standard) return set_flash_cmd(image_key, "CVT_BIOS_IMAGE");

    BiosText own_key = current.id;
    char& separator = own_key.text[run_length(own_key.text)];
    if (bios.format == IdFormat::two_runs && separator != '\0') separator = '_';
    return set_flash_cmd(image_key, own_key.text);
}

}  // namespace

TestResult show_bios_id() {
    static constexpr const char* format_names[] = {
        "AMI BIOS ID version 1 format\n", "Int 15 DA05 BIOS ID format\n", "Pheonix BIOS ID format\n"};
    const BiosId bios = read_bios_id();
    if (!bios.known) return report_test_error(Error::no_bios_id);
    kolmu_print(MSG_PROGRESS, format_names[static_cast<int>(bios.format)]);
    const BiosText id = bios.format == IdFormat::two_runs ? bios.answer_up_to_space() : bios.identification();
    kolmu_print(MSG_PROGRESS, "BIOS ID = \"%s\"\n", id.text);
    return test_passed;
}

TestResult check_bios_version() {
    const BiosId bios = read_bios_id(true);
    if (!bios.known) return report_test_error(Error::no_bios_id);
    const bool latest = param_is_yes("LATEST_STANDARD").value_or(false);

    Release desired;
    if (!read_required("BIOS_ID", desired.id)) return test_failed;
    if (same_text(desired.id.text, no_flash)) return leave_bios_alone("FLASHing not required.\n");
    if (!read_required("BIOS_VERSION", desired.version)) return test_failed;
    bios.pad(desired.id);
    desired.standard = latest || is_standard(bios, desired.id);

    const Release current = {bios.identification(), installed_version(bios),
                             is_standard(bios, bios.identification())};
    if (!latest) return decide(bios, current, desired, "BIO_BIOS_IMAGE");

    kolmu_print(MSG_DETAIL, "Latest standard BIOS requested...\n");
    const BiosText stem = name_standard_bios(bios, desired.id);
    if (!read_required(ShortText("%s_BIOS_VERSION", stem.text), desired.version)) return test_failed;
    return decide(bios, current, desired, ShortText("%s_BIO_BIOS_IMAGE", stem.text));
}

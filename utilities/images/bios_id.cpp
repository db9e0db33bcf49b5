#include "utilities/images/bios_id.h"

#include <algorithm>

#include "runtime/text.h"
#include "utilities/images/board_bios.h"
#include "utilities/images/messages.h"

namespace {

constexpr char id_key[] = "BIOS_ID";
constexpr uint8_t two_runs_mark = 2;  // in CL
constexpr size_t longest_short_id = 4;

// The older service takes its buffer in SI, the newer in DI.
bool ask_service(Registers& registers, BiosText& answer) {
    char buffer[102] = "";  // some BIOSes say much more than we use
    registers.si = registers.di = near_offset(buffer);
    const bool answered = call_board_bios(registers);
    memcpy(answer.text, buffer, sizeof answer.text - 1);
    return answered;
}

bool matches(const BiosId& bios, BiosText& expected) {
    bios.pad(expected);
    return same_text(bios.identification().text, first_characters(expected.text, bios.id_length()).text);
}

}  // namespace

BiosText first_characters(const char* text, size_t length) {
    BiosText first;
    copy_text({first.text, std::min(length + 1, sizeof first.text)}, text);
    return first;
}

size_t run_length(const char* text) {
    return std::find_if_not(text, text + strlen(text), is_letter_or_digit) - text;
}

BiosText stem_of(const char* text) {
    return first_characters(text, std::find_if(text, text + strlen(text), is_digit) - text + 1);
}

const char* BiosId::id_start() const {
    return answer.text + (format == IdFormat::two_runs ? 0 : format == IdFormat::old_service ? 4 : 8);
}

size_t BiosId::id_length() const {
    const char* id = id_start();
    if (format != IdFormat::two_runs) return id[1] > '9' ? longest_short_id : longest_short_id - 1;
    const size_t first_run = run_length(id);
    return id[first_run] == '\0' ? first_run : first_run + 1 + run_length(id + first_run + 1);
}

BiosText BiosId::identification() const { return first_characters(id_start(), id_length()); }

BiosText BiosId::answer_up_to_space() const {
    size_t length = 0;
    while (answer.text[length] != '\0' && !is_white_space(answer.text[length])) ++length;
    return first_characters(answer.text, length);
}

void BiosId::pad(BiosText& expected) const {
    if (format != IdFormat::two_runs && strlen(expected.text) < id_length()) append_text(expected.text, " ");
}

BiosId read_bios_id(bool announce) {
    BiosText answer;
    if (announce) kolmu_print(MSG_PROGRESS, "Trying new INT15 call for BIOS ID and Version.\n");
    Registers newer(bios_get_id);
    if (ask_service(newer, answer) && answer.text[0] != '\0')
        return {true, newer.cl == two_runs_mark ? IdFormat::two_runs : IdFormat::behind_version, answer};

    if (announce) kolmu_print(MSG_PROGRESS, "Trying old INT15 call for BIOS ID.\n");
    Registers older(bios_get_old_id);
    const bool known = ask_service(older, answer);
    return {known, IdFormat::old_service, answer};
}

// The newer service's stem always comes from the short format's place.
BiosText bios_id_stem() {
    BiosId bios = read_bios_id();
    if (!bios.known) return {};
    if (bios.format == IdFormat::two_runs) bios.format = IdFormat::behind_version;
    return stem_of(first_characters(bios.id_start(), longest_short_id).text);
}

TestResult cfg_self_sense() {
    const BiosId bios = read_bios_id();
    BiosText expected;
    if (!kolmu_param_string(id_key, expected.text) || !matches(bios, expected))
        kolmu_write_string(selfsense_file, id_key, bios.identification().text);
    return test_passed;
}

TestResult check_bios_id() {
    const BiosId bios = read_bios_id();
    if (!bios.known) return report_test_error(Error::no_bios_id);
    BiosText expected;
    if (!kolmu_param_string(id_key, expected.text))
        return report_test_error(Error::missing_parameter, id_key);
    if (matches(bios, expected)) return test_passed;
    return report_test_error(Error::bios_id_differs, expected.text, bios.identification().text);
}

#include "utilities/dmiset/new_value.h"

#include "common/operator.h"
#include "common/parameters.h"
#include "runtime/file.h"
#include "runtime/program.h"
#include "runtime/text.h"
#include "utilities/dmiset/chassis.h"

namespace {

enum Character : uint8_t {
    ctrl_c = 0x03,
    backspace = 0x08,
    enter = 0x0D,
    end_of_input = 0x1A,
    escape = 0x1B
};
enum ScanCode : uint8_t { scan_up = 0x48, scan_left = 0x4B, scan_right = 0x4D, scan_down = 0x50 };

bool confirm_write() { return operator_says_yes("CONFIRM WRITE (Y/N)? "); }

// The identifier must name one file in the station's folder; DOS would cut a longer one to another board's.
bool find_station_file(std::span<char> path) {
    char station[path_size];
    char board[9];
    if (!get_environment("TSTSTA", station) || !get_environment("DOVRAHEXID", board)) return false;
    for (const char* at = board; *at != '\0'; ++at) {
        if (find_character("\\/:.*?", *at)) return false;
    }
    return format_text(path, "%s\\station\\%s.bbb", station, board);
}

bool read_station_line(const char* number_text, std::span<char> value) {
    const uint32_t line_number = scan_digits(number_text, 10).value_or(0);
    char path[path_size];
    if (line_number == 0 || !find_station_file(path)) return false;
    File file = File::open(path);
    LineReader lines(file);
    auto status = LineReader::Status::line;
    for (uint32_t i = 0;
         i < line_number && status != LineReader::Status::end && status != LineReader::Status::error; ++i) {
        status = lines.read(value);
    }
    file.close();
    return status == LineReader::Status::line;
}

// Replaces "env=NAME" and "dovra=LINE" with what they stand for.
bool read_param_value(char (&value)[value_size], uint16_t maximum) {
    char source[value_size];
    copy_text(source, value);
    if (starts_with_ignoring_case(source, "env=") && !get_environment(source + strlen("env="), value))
        return false;
    if (starts_with_ignoring_case(source, "dovra=") && !read_station_line(source + strlen("dovra="), value))
        return false;
    return strlen(value) + 1 < maximum;
}

// False for a key that does nothing.
bool apply_key(char* text, uint16_t maximum, uint8_t character) {
    const size_t length = strlen(text);
    if (character == escape) {
        text[0] = '\0';
    } else if (character == backspace && length > 0) {
        text[length - 1] = '\0';
    } else if (character >= ' ' && character <= '~' && length + 1 < maximum) {
        text[length] = character;
        text[length + 1] = '\0';
    } else {
        return false;
    }
    return true;
}

void edit_line(char* text, uint16_t maximum, const char* label) {
    for (;;) {
        kolmu_print(MSG_PROMPT, "\rNew %s? %-32s", label, text);
        kolmu_print(MSG_PROMPT, "\rNew %s? %s", label, text);
        const uint8_t character = read_key();
        if (character == enter || character == ctrl_c || character == end_of_input) break;
        if (!apply_key(text, maximum, character)) kolmu_print(MSG_PROMPT, "\a");
    }
    kolmu_print(MSG_PROGRESS, "\n");
}

void show_chassis_type(const char* age, uint8_t type_byte) {
    kolmu_print(MSG_PROGRESS, "%s Chassis Type Byte: %02Xh %s %s\n", age, type_byte,
                chassis_type_name(type_byte), type_byte & chassis_has_lock ? "w/ lock" : "");
}

uint8_t choose_chassis_type(uint8_t type) {
    for (;;) {
        kolmu_print(MSG_PROMPT, "\rNew Value (arrow keys change, ENTER accepts)? %02Xh %-22s", type,
                    chassis_type_name(type));
        kolmu_print(MSG_PROMPT, "\rNew Value (arrow keys change, ENTER accepts)? %02Xh %-s", type,
                    chassis_type_name(type));
        const uint16_t key = read_key();
        const uint8_t scan_code = key >> 8;
        if (static_cast<uint8_t>(key) == enter) break;
        if (scan_code == scan_up || scan_code == scan_left) type = type < 2 ? last_chassis_type : type - 1;
        if (scan_code == scan_down || scan_code == scan_right)
            type = type >= last_chassis_type ? 1 : type + 1;
    }
    return operator_says_yes("\nDoes the chassis have a lock? ") ? type | chassis_has_lock : type;
}

}  // namespace

void cut_trailing_blanks(char* text) {
    for (size_t length = strlen(text); length > 0 && text[length - 1] == ' ';) text[--length] = '\0';
}

bool get_new_string(const DmiStringEntry& entry, const char* current, char (&value)[value_size]) {
    const bool from_switch = switch_text("/string", value);
    const bool asking = find_switch("/ask") || (!from_switch && !kolmu_param_string(entry.key, value));
    if (verbose || asking) kolmu_print(MSG_PROGRESS, "Old %s: %s\n", entry.label, current);
    if (asking && !from_switch) {
        kolmu_print(MSG_PROMPT, "Please enter a new value (ESC key clears current value.)\nNew %s? ",
                    entry.label);
        copy_text(value, current);
        cut_trailing_blanks(value);
        edit_line(value, entry.maximum, entry.label);
    }
    if (!read_param_value(value, entry.maximum)) return false;
    if (verbose || asking) kolmu_print(MSG_PROGRESS, "New %s: %s\n", entry.label, value);
    return !asking || confirm_write();
}

std::optional<uint8_t> get_new_chassis_type(uint8_t current) {
    uint16_t value = 0;
    const bool from_switch = switch_number("/value", value);
    const bool asking = find_switch("/ask") || (!from_switch && !kolmu_param_int("chassis_type", value));
    if (verbose || asking) show_chassis_type("Old", current);
    if (asking && !from_switch) value = choose_chassis_type(current & chassis_type_bits);

    const uint16_t type = value & ~chassis_has_lock;
    if (type < 1 || type > last_chassis_type) return {};
    if (asking ? from_switch : verbose) show_chassis_type("New", value);
    if (asking && !confirm_write()) return {};
    return value;
}

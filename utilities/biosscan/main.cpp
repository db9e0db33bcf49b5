// biosscan: finds out which BIOS the machine has and leaves that in "bios_id.out" for a batch file.

#include <algorithm>

#include "common/system_services.h"
#include "runtime/file.h"
#include "runtime/text.h"

namespace {

constexpr uint16_t get_bios_id = 0xDA8C;
constexpr uint16_t get_old_bios_id = 0xDA05;
constexpr uint16_t get_bios_version = 0xDB04;

// The layouts in which get_bios_id answers, by its CL.
constexpr uint8_t id_behind_prefix = 0;
constexpr uint8_t id_with_suffix = 2;

constexpr FarPtr rom_copyright(0xF000, 0x0000);
constexpr FarPtr rom_id(0xF000, 0xED04);

char result[100] = "NONE";

// Only the newer service gives these; the file then has three lines.
bool has_three_lines;
char short_id[sizeof result];
char full_version[sizeof result + 1];

void copy_first(std::span<char> destination, const char* text, size_t length) {
    copy_text(destination.first(std::min(length + 1, destination.size())), text);
}

size_t count_letters_and_digits(const char* text) {
    size_t length = 0;
    while (is_letter_or_digit(text[length])) ++length;
    return length;
}

void take_letters_and_digits(const char* text) { copy_first(result, text, count_letters_and_digits(text)); }

void shorten_id_by(size_t characters) {
    const size_t length = strlen(result);
    copy_first(short_id, result, length - std::min(length, characters));
}

bool probe_bios_id() {
    char buffer[102] = "";  // the service's 101 bytes and a terminator that it cannot overwrite
    Registers registers(get_bios_id);
    registers.di = near_offset(buffer);
    call_system_services(registers);
    if (registers.carry() || buffer[0] == '\0') return false;

    has_three_lines = true;
    result[0] = '\0';
    if (registers.cl == id_behind_prefix) {
        take_letters_and_digits(buffer + 8);
        shorten_id_by(1);
        copy_text(full_version, buffer);
    } else if (registers.cl == id_with_suffix) {
        constexpr size_t suffix_length = 4;
        constexpr size_t version_length = 32;
        copy_first(result, buffer, count_letters_and_digits(buffer) + suffix_length);
        shorten_id_by(suffix_length);
        copy_first(full_version, buffer, std::find(buffer, buffer + version_length, ' ') - buffer);
    }
    return true;
}

// This service does not report through the carry flag.
bool probe_old_bios_id() {
    char buffer[81] = "";
    Registers registers(get_old_bios_id);
    registers.si = near_offset(buffer);
    call_system_services(registers);
    if (buffer[0] == '\0') return false;
    take_letters_and_digits(buffer + 4);
    return true;
}

bool probe_award() {
    constexpr char copyright[] = "((cc)) CCOOPPYYRRIIGGHHTT 11998844,,11998899AAwwaarrdd";
    constexpr uint16_t compared_bytes = 52;
    return far_equal(rom_copyright, to_far(copyright), compared_bytes) && copy_text(result, "AWARD");
}

bool probe_rom_id() {
    char id[8];
    far_copy_text(to_far(id), rom_id, sizeof id);
    if (!is_letter_or_digit(id[0])) return false;
    take_letters_and_digits(id);
    return true;
}

bool probe_bios_version() {
    char buffer[31] = "";
    Registers registers(get_bios_version);
    registers.di = near_offset(buffer);
    call_system_services(registers);
    if (registers.carry()) return false;

    far_copy_text(to_far(result), {registers.es, registers.di}, sizeof result);
    int points = 0;
    for (size_t i = 1; i < strlen(result); ++i) {
        if (result[i] == '.' && ++points == 2) result[i] = '\0';
    }
    return true;
}

constexpr bool (*probes[])() = {probe_bios_id, probe_old_bios_id, probe_award, probe_rom_id,
                                probe_bios_version};

void write_bios_id(const char* name) {
    File file = File::create(name);
    const bool written = has_three_lines ? file.print("%s\n%s\n%s\n", result, short_id, full_version)
                                         : file.print("%s", result);
    const bool created = file.is_open();
    if (file.close() && written) return;
    if (created) delete_file(name);  // half an identification would pass for another BIOS's
    File::standard_error().print("Cannot write %s\n", name);
}

}  // namespace

int main() {
    for (const auto probe : probes) {
        if (probe()) break;
    }
    write_bios_id("bios_id.out");
    return 0;
}

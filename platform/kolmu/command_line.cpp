/*
 * Copies the module's far command line into static storage, where the switch functions search it
 * word by word. read_command_line has to run first; until then the name is empty and every switch
 * counts as absent.
 */
#include "platform/kolmu/command_line.h"

#include "platform/kolmu/console.h"
#include "runtime/file.h"
#include "runtime/text.h"

namespace {

char name[9];
char words[256];  // one terminated word after the other
size_t words_length;

void read_program_name(FarPtr program_path) {
    char path[path_size];
    far_copy_text(to_far(path), program_path, sizeof path);
    const char* file_name = file_name_of(path);
    // Stops after eight characters, so the ninth byte stays zero and ends the name.
    for (size_t i = 0; i + 1 < sizeof name && file_name[i] != '\0' && file_name[i] != '.'; ++i) {
        name[i] = is_letter(file_name[i]) ? to_upper(file_name[i]) - 'A' + 'a' : file_name[i];
    }
}

}  // namespace

bool read_command_line(uint16_t argc, FarPtr argv) {
    read_program_name(far_read_pointer(argv));
    for (uint16_t i = 1; i < argc; ++i) {
        char* word = words + words_length;
        if (!far_copy_text(to_far(word), far_read_pointer(argv + i * sizeof argv),
                           sizeof words - words_length)) {
            return abort_run("the command line is too long");
        }
        words_length += strlen(word) + 1;
    }
    return true;
}

const char* program_name() { return name; }

const char* switch_value(const char* switch_name) {
    const char* const end = words + words_length;
    for (const char* word = words; word < end;) {
        const char* next = word + strlen(word) + 1;
        // A switch that is present never gives null: "/v 2" gives "2", while "/v /x" gives an
        // empty text.
        if (same_text_ignoring_case(word, switch_name)) return next < end && *next != '/' ? next : "";
        word = next;
    }
    return nullptr;
}

uint8_t verbose_level() {
    // Tested first, so "/vv" wins when both switches are given.
    if (switch_value("/vv")) return 2;
    const char* level = switch_value("/v");
    return level ? parse_number(level).value_or(1) : 0;
}

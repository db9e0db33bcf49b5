#include "platform/kolmu/package.h"

#include "platform/kolmu/command_line.h"
#include "platform/kolmu/console.h"
#include "platform/kolmu/syntax.h"
#include "runtime/dos.h"
#include "runtime/text.h"

namespace {

// Terminated keys and values in turn.
char parameters[32 * 1024];
size_t used;

char* behind(char* text) { return text + strlen(text) + 1; }

char* find_entry(const char* key) {
    for (char* entry = parameters; entry < parameters + used; entry = behind(behind(entry))) {
        if (same_text_ignoring_case(entry, key)) return entry;
    }
    return nullptr;
}

void remove_entry(char* entry) {
    char* next = behind(behind(entry));
    memmove(entry, next, parameters + used - next);
    used -= next - entry;
}

bool append(const char* text) {
    if (!copy_text(std::span(parameters).subspan(used), text)) return false;
    used += strlen(text) + 1;
    return true;
}

bool read_package(File file, const char* path) {
    SettingsReader reader(file, path);
    while (reader.next()) {
        const ParsedLine& line = reader.line();
        if (line.kind == ParsedLine::Kind::section) return reader.reject("a package has no sections");
        if (line.kind == ParsedLine::Kind::setting && !set_parameter(line.key, line.value)) return false;
    }
    return !reader.failed();
}

}  // namespace

bool load_package() {
    char title[16];
    copy_text(title, program_name());
    make_upper_case(title);
    set_parameter("MODULE_DOT_SUBTEST", title);

    const ShortText own_package("%s.pkg", program_name());
    const char* named = switch_value("/pkg");
    if (named && *named == '\0') return abort_run("/pkg: a file name must follow");
    const char* path = named ? named : own_package;
    File file = File::open(path);
    if (!file.is_open()) {
        return (!named && dos_error == dos_file_not_found) || abort_run("cannot open the package %s", path);
    }
    const bool good = read_package(file, path);
    file.close();
    return good;
}

const char* find_parameter(const char* key) {
    char* entry = find_entry(key);
    return entry ? behind(entry) : nullptr;
}

bool set_parameter(const char* key, const char* value) {
    if (char* entry = find_entry(key)) remove_entry(entry);
    const size_t before = used;
    if (append(key) && append(value)) return true;
    used = before;
    return abort_run("too many parameters: no room for %s", key);
}

#include "platform/kolmu/records.h"

#include "common/kolmu_services.h"
#include "platform/kolmu/command_line.h"
#include "platform/kolmu/console.h"
#include "platform/kolmu/package.h"
#include "platform/kolmu/syntax.h"
#include "runtime/dos.h"
#include "runtime/file_replacement.h"
#include "runtime/text.h"

namespace {

using Kind = ParsedLine::Kind;

uint16_t own_instance;
uint16_t written_instance;

ShortText section_name(uint16_t instance) {
    return ShortText(instance ? "%s %u" : "%s", program_name(), instance);
}

// DOS cuts a name to eight characters, so "selfsense.cfg" is the same file.
bool is_selfsense_file(const char* path) {
    const char* extension = find_character(path, '.');
    return starts_with_ignoring_case(path, "selfsens") && extension &&
           same_text_ignoring_case(extension, ".cfg");
}

bool read_own_section(File file) {
    const ShortText section = section_name(own_instance);
    SettingsReader reader(file, selfsense_file);
    bool inside = false;
    while (reader.next()) {
        const ParsedLine& line = reader.line();
        if (line.kind == Kind::section) inside = same_text_ignoring_case(line.key, section);
        if (line.kind == Kind::setting && inside && !set_parameter(line.key, line.value)) return false;
    }
    return !reader.failed();
}

// The record takes the place of the one with its key, or else ends its section.
bool copy_with_record(File source, const char* path, TextWriter& out, const char* key, const char* record) {
    const auto put_line = [&](const char* text) {
        out.put(text);
        out.put('\n');
    };
    const ShortText section = section_name(written_instance);
    SettingsReader reader(source, path);
    bool inside = false;
    bool placed = false;
    while (source.is_open() && reader.next()) {
        const ParsedLine& line = reader.line();
        const bool replaced = inside && line.kind == Kind::setting && same_text_ignoring_case(line.key, key);
        if (!placed && inside && (replaced || line.kind == Kind::section)) {
            put_line(record);
            placed = true;
        }
        if (line.kind == Kind::section) inside = same_text_ignoring_case(line.key, section);
        if (!replaced) put_line(reader.text());
    }
    if (!placed && !inside) put_line(ShortText("[%s]", section.text()));
    if (!placed) put_line(record);
    return !reader.failed();
}

// Names the part of the replacement that failed and DOS's answer there, unless the disk was full or
// write-protected, which is all that the operator needs to know then.
bool refuse_write(const char* path, const FileReplacement& replacement) {
    if (disk_full_or_write_protected())
        return abort_run("cannot write %s: the disk is full or write-protected", path);
    return abort_run("cannot write %s: %s failed (DOS error %02Xh: %s)", path, replacement.failed_step(),
                     dos_error, dos_error_text());
}

bool rewrite_file(const char* path, const char* key, const char* record) {
    FileReplacement replacement(path);
    if (!replacement.file().is_open()) return refuse_write(path, replacement);
    File source = File::open(path);
    if (!source.is_open() && dos_error != dos_file_not_found) return abort_run("cannot open %s", path);
    TextWriter writer(replacement.file());
    const bool copied = copy_with_record(source, path, writer, key, record);
    source.close();
    if (!copied) return false;
    return (writer.flush() && replacement.commit()) || refuse_write(path, replacement);
}

}  // namespace

bool load_records() {
    if (const char* text = switch_value("/instance")) {
        const auto instance = parse_number(text);
        if (!instance || *instance > UINT8_MAX) return abort_run("/instance: \"%s\" is not 0 to 255", text);
        own_instance = written_instance = *instance;
    }
    recover_replaced_file(selfsense_file);
    File file = File::open(selfsense_file);
    if (!file.is_open())
        return dos_error == dos_file_not_found || abort_run("cannot open %s", selfsense_file);
    const bool good = read_own_section(file);
    file.close();
    return good;
}

void write_record(const char* path, const char* key, const char* value) {
    char record[line_size];
    if (*key == '\0' || !compose_line(record, key, value)) {
        abort_run("%s: the record \"%s\" does not fit a line", path, key);
    } else if (rewrite_file(path, key, record) && is_selfsense_file(path) &&
               written_instance == own_instance) {
        set_parameter(key, value);
    }
}

void start_next_instance() { ++written_instance; }

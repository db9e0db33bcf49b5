#include "platform/kolmu/syntax.h"

#include "platform/kolmu/console.h"
#include "runtime/text.h"

namespace {

struct Field {
    char* text;  // null when malformed
    char delimiter;
};

void skip_blanks(char*& at) {
    while (is_blank(*at)) ++at;
}

// Removes the quotes in place and leaves `at` behind the closing one.
bool unquote(char*& at) {
    char* out = at++;
    for (; *at != '"' || *++at == '"'; ++at) {
        if (*at == '\0') return false;
        *out++ = *at;
    }
    *out = '\0';
    return true;
}

// Takes the text up to one of `delimiters` or the line's end, and moves past it.
Field take_field(char*& at, const char* delimiters) {
    skip_blanks(at);
    char* const start = at;
    const bool quoted = *at == '"';
    if (quoted) {
        if (!unquote(at)) return {};
        skip_blanks(at);
    } else {
        while (*at != '\0' && !find_character(delimiters, *at)) ++at;
    }
    const char delimiter = *at;
    if (delimiter != '\0' && !find_character(delimiters, delimiter)) return {};
    if (delimiter != '\0') *at++ = '\0';
    return {quoted ? start : trim(start), delimiter};
}

bool append_field(std::span<char> line, const char* text, const char* special) {
    const size_t length = strlen(text);
    bool quoted = length == 0 || is_blank(text[0]) || is_blank(text[length - 1]);
    for (; *special != '\0'; ++special) quoted = quoted || find_character(text, *special);

    const char* quote = quoted ? "\"" : "";
    bool fits = append_text(line, quote);
    for (; *text != '\0'; ++text) {
        // Texts that come from a device may hold anything; a control character would break the file.
        const char character[] = {static_cast<uint8_t>(*text) < ' ' ? ' ' : *text, '\0'};
        fits = append_text(line, *text == '"' ? "\"\"" : character) && fits;
    }
    return append_text(line, quote) && fits;
}

}  // namespace

ParsedLine parse_line(char* line) {
    using Kind = ParsedLine::Kind;
    skip_blanks(line);
    if (*line == '\0' || *line == '#') return {Kind::empty};
    if (*line == '[') {
        const Field name = take_field(++line, "]");
        return {name.delimiter == ']' ? Kind::section : Kind::malformed, name.text};
    }
    const Field key = take_field(line, "=#");
    if (key.delimiter != '=' || *key.text == '\0') return {Kind::malformed};
    const Field value = take_field(line, "#");
    return {value.text ? Kind::setting : Kind::malformed, key.text, value.text};
}

bool compose_line(std::span<char> line, const char* key, const char* value) {
    line[0] = '\0';
    return append_field(line, key, "#\"=[") && append_text(line, " = ") && append_field(line, value, "#\"");
}

bool SettingsReader::next() {
    ++number_;
    switch (lines_.read(text_)) {
        case LineReader::Status::end: return false;
        case LineReader::Status::error: return reject("cannot be read");
        case LineReader::Status::too_long: return reject("the line is too long");
        case LineReader::Status::line: break;
    }
    copy_text(pieces_, text_);
    parsed_ = parse_line(pieces_);
    return parsed_.kind != ParsedLine::Kind::malformed || reject("expected key = value");
}

bool SettingsReader::reject(const char* reason) {
    failed_ = true;
    return abort_run("%s line %u: %s", path_, number_, reason);
}

// The lines of packages and record files:
//
//     [section]            (record files only)
//     key = value          # comment
//     "odd key" = " a value with its blanks, a # and a ""quote"""
#pragma once

#include "runtime/file.h"

// Room for a line, and so for any key or value.
constexpr size_t line_size = 256;

struct ParsedLine {
    enum class Kind : uint8_t { empty, section, setting, malformed };

    Kind kind;
    const char* key = nullptr;  // or the section's name
    const char* value = nullptr;
};

// Takes the line apart in place.
ParsedLine parse_line(char* line);

// The line that parse_line reads back as this key and value. False when it does not fit.
bool compose_line(std::span<char> line, const char* key, const char* value);

// Reads a file of such lines.
class SettingsReader {
public:
    SettingsReader(File file, const char* path) : lines_(file), path_(path) {}

    // Steps to the next line. False at the end, and after a bad line has aborted the run.
    bool next();

    // Aborts the run with the file's name and the line's number. Returns false.
    bool reject(const char* reason);

    bool failed() const { return failed_; }
    const char* text() const { return text_; }
    const ParsedLine& line() const { return parsed_; }

private:
    LineReader lines_;
    const char* path_;
    uint16_t number_ = 0;
    bool failed_ = false;
    ParsedLine parsed_;
    char text_[line_size];
    char pieces_[line_size];
};

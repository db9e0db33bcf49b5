// A scratch folder that serves as a DOS drive.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

// The built file of a program: a shipped one, or one of tests/programs/.
std::filesystem::path program_file(const std::string& name);

class Drive {
public:
    Drive();
    ~Drive();
    Drive(const Drive&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // Names in any case, with / between folders. Contents are raw bytes; a missing file reads as "".
    void write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;
    bool has(const std::string& name) const { return std::filesystem::exists(path_of(name)); }
    std::filesystem::path path_of(const std::string& name) const;

    // The names of all files, in upper case, with / between folders.
    std::set<std::string> names() const;

    // The value, without its quotes, of the last record with that key (case ignored) in any section.
    std::optional<std::string> record(const std::string& key, const std::string& file = "selfsens.cfg") const;

private:
    std::filesystem::path folder_;
};

// A journal that a file replacement leaves when it is cut short, as the runtime writes one: the name of the
// scratch file that it names, in upper case. Nothing for any other contents.
std::optional<std::string> scratch_named_by_journal(const std::string& contents);

// A scratch folder that serves as a DOS drive.
#pragma once

#include <filesystem>
#include <map>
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

    // Every file under the drive's root folder, by its name with / between folders, with its contents; and
    // the drive emptied and filled with such files.
    std::map<std::string, std::string> files() const;
    void put_back(const std::map<std::string, std::string>& files) const;

    // The names of all files, in upper case, with / between folders.
    std::set<std::string> names() const;

    // The value, without its quotes, of the last record with that key (case ignored) in any section.
    std::optional<std::string> record(const std::string& key, const std::string& file = "selfsens.cfg") const;

private:
    std::filesystem::path folder_;
};

// What a journal that a file replacement leaves when it is cut short names, as the runtime writes one: the
// file and its scratch file, in upper case. Nothing for any other contents.
struct JournalNames {
    std::string file;
    std::string scratch;
};
std::optional<JournalNames> names_in_journal(const std::string& contents);

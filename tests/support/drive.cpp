/*
 * Keeps a DOS drive as a temporary folder on the host, which lives as long as its Drive object.
 * Names given by callers go through path_of, which puts them in upper case, so that lookups ignore
 * case even where the host's file system does not. The rest reads the drive's contents back: whole
 * snapshots, single records and the names held in a replacement's journal.
 */
#include "tests/support/drive.h"

#include <strings.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string unquoted(const std::string& text) {
    return text.starts_with('"') ? text.substr(1, text.size() - 2) : text;
}

}  // namespace

// A shipped program wins over a test program of the same name.
fs::path program_file(const std::string& name) {
    const fs::path shipped = fs::path(BUILD_FOLDER) / "dos" / (name + ".exe");
    return fs::exists(shipped) ? shipped : fs::path(BUILD_FOLDER) / "test-dos" / (name + ".exe");
}

Drive::Drive() {
    // mkdtemp writes the folder's real name over the X's, so it needs a string that it may change.
    std::string pattern = fs::temp_directory_path() / "drive-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
}

Drive::~Drive() { fs::remove_all(folder_); }

fs::path Drive::path_of(const std::string& name) const {
    std::string dos_name = name;
    for (char& character : dos_name) character = toupper(character);
    return folder_ / dos_name;
}

void Drive::write(const std::string& name, const std::string& contents) const {
    fs::create_directories(path_of(name).parent_path());
    std::ofstream(path_of(name), std::ios::binary) << contents;
}

std::string Drive::read(const std::string& name) const {
    std::ifstream file(path_of(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::map<std::string, std::string> Drive::files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), folder_);
        files[name] = read(name);
    }
    return files;
}

void Drive::put_back(const std::map<std::string, std::string>& files) const {
    // The folder itself stays, so paths to it remain valid. Folders come back only through the
    // files in them; an empty one does not return.
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    for (const auto& [name, contents] : files) write(name, contents);
}

std::optional<std::string> Drive::record(const std::string& key, const std::string& file) const {
    std::optional<std::string> value;
    std::istringstream lines(read(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with('\r')) line.pop_back();
        // The line is split at the first " = ", so a value may hold another: X = "b = c" gives b =
        // c.
        const size_t equals = line.find(" = ");
        if (equals == std::string::npos) continue;
        if (strcasecmp(unquoted(line.substr(0, equals)).c_str(), key.c_str()) == 0)
            value = unquoted(line.substr(equals + 3));
    }
    return value;
}

std::set<std::string> Drive::names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder_));
    }
    return names;
}

std::optional<JournalNames> names_in_journal(const std::string& contents) {
    constexpr size_t journal_bytes = 92, scratch_offset = 14, file_offset = 28;
    if (contents.size() != journal_bytes || !contents.starts_with("REPLACE\x1A")) return {};
    const auto name_at = [&](size_t offset, size_t size) {
        std::string name = contents.substr(offset, size);
        name.resize(name.find('\0'));
        for (char& character : name) character = toupper(character);
        return name;
    };
    // DOS cuts a name to 8.3, as the file on the drive has it.
    std::string file = name_at(file_offset, journal_bytes - file_offset);
    // LONGFILENAME.TEXT becomes LONGFILE.TEX: at most eight characters before the dot, then the
    // dot and three more. Without a dot, `dot` is the name's length, and the second substr gives
    // an empty string instead of throwing.
    const size_t dot = std::min(file.find('.'), file.size());
    file = file.substr(0, std::min<size_t>(dot, 8)) + file.substr(dot, 4);
    return JournalNames{file, name_at(scratch_offset, file_offset - scratch_offset)};
}

/*
 * Turns DOS paths into host paths and carries out DOS file calls on host files. A call on a path
 * resolves it first, then checks attributes and write protection, and only then touches the host;
 * a call on a handle goes through the table of open files. Writing, creating and deleting share a
 * count of free bytes, which has to follow each change of a file's size. Writes also record, by
 * host path, the span that a commit has not yet covered, and lose_unsaved_data overwrites those
 * spans.
 */
#include "sim/dos/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "sim/dos/dos_error.h"
#include "sim/machine/error.h"

namespace sim {
namespace fs = std::filesystem;
namespace {

constexpr size_t most_open_files = 15;

// The cast matters: toupper is undefined for a negative char, which a byte from 80h up can be.
std::string upper_case(std::string text) {
    for (char& character : text) character = toupper(static_cast<uint8_t>(character));
    return text;
}

// Cuts a name to 8.3 in upper case: "longfilename.text" becomes "LONGFILE.TEX", and "readme."
// loses its dot.
std::string short_name(const std::string& name) {
    const size_t dot = std::min(name.find('.'), name.size());
    const std::string extension = name.substr(dot, 4);
    // Refuses an empty name, a leading dot and a second dot. Without any dot, rfind gives npos,
    // and adding 1 wraps it to 0, so the last test is then false.
    if (dot == 0 || name.find_first_of("*?\"<>|+=;,:[] ") != std::string::npos ||
        name.rfind('.') + 1 > dot + 1) {
        throw DosError::path_not_found;
    }
    return upper_case(name.substr(0, std::min<size_t>(dot, 8)) + (extension == "." ? "" : extension));
}

// Finds the entry whatever case the host spells it in and returns the host's spelling. A name that
// is not there gives the path it would get, which lets create use the same lookup; only the folder
// itself has to exist.
fs::path entry_of(const fs::path& folder, const std::string& name) {
    if (!fs::is_directory(folder)) throw DosError::path_not_found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (upper_case(entry.path().filename()) != name) continue;
        if (entry.is_symlink()) throw DosError::access_denied;  // it could lead off the drive
        return entry.path();
    }
    return folder / name;
}

}  // namespace

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> read_host_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Walks the path one name at a time from the drive's root; without a drive letter that is C. The
// last name need not exist, but each folder before it must, since entry_of checks the folder it
// searches.
fs::path FileSystem::host_path(const std::string& dos_path) const {
    const bool has_drive = dos_path.size() >= 2 && dos_path[1] == ':';
    const auto drive = drives.find(has_drive ? toupper(dos_path[0]) : 'C');
    if (drive == drives.end()) throw DosError::path_not_found;

    // The folders passed so far, root first, so ".." only has to drop the last: "C:\A\..\B" goes
    // root, A, root, B. The root itself is never dropped, which keeps the path inside the drive.
    std::vector<fs::path> steps = {drive->second};
    for (size_t start = has_drive ? 2 : 0; start < dos_path.size();) {
        const size_t end = std::min(dos_path.find_first_of("\\/", start), dos_path.size());
        const std::string name = dos_path.substr(start, end - start);
        if (name == "..") {
            if (steps.size() == 1) throw DosError::path_not_found;
            steps.pop_back();
        } else if (!name.empty() && name != ".") {
            steps.push_back(entry_of(steps.back(), short_name(name)));
        }
        start = end + 1;
    }
    return steps.back();
}

// The drive's own file is tried first and so hides a lent one of the same name. Callers tell a
// lent file by the result differing from host_path.
fs::path FileSystem::existing_path(const std::string& dos_path) const {
    const fs::path path = host_path(dos_path);
    if (fs::exists(path)) return path;
    // The whole path is compared, so a lent file appears in the root of C and in no other folder.
    for (const auto& [name, file] : lent_) {
        if (path == drives.at('C') / name && fs::exists(file)) return file;
    }
    throw DosError::file_not_found;
}

uint16_t FileSystem::open_host(const fs::path& path, int flags) {
    if (open_files_.size() >= most_open_files) throw DosError::too_many_open_files;
    // A write-protected disk refuses the first write, not the open.
    if (fs::is_directory(path)) throw DosError::access_denied;
    const int descriptor = ::open(path.c_str(), flags, 0644);
    if (descriptor < 0) throw DosError::access_denied;
    // Takes the lowest free handle. With at most 15 files open, handles stay within 5 to 19.
    uint16_t handle = first_handle;
    while (open_files_.contains(handle)) ++handle;
    open_files_[handle] = {descriptor, path};
    return handle;
}

// The tests run as root, whom the host lets write anything: the bits are checked here.
uint8_t FileSystem::host_attributes(const fs::path& path) {
    if (fs::is_directory(path)) return folder;
    const fs::perms perms = fs::status(path).permissions();
    const auto has = [&](fs::perms bit) { return (perms & bit) != fs::perms::none; };
    // A file always shows the archive bit, as no permission bit stands for it. Mode 0744, for
    // example, gives archive and hidden, 22h.
    return archive | (has(fs::perms::owner_write) ? 0 : read_only) |
           (has(fs::perms::owner_exec) ? hidden : 0) | (has(fs::perms::group_exec) ? system : 0);
}

void FileSystem::set_host_attributes(const fs::path& path, uint8_t attributes) {
    // Starts from read permission alone and replaces the whole mode, so an attribute missing from
    // the argument is cleared.
    fs::perms perms = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    if (!(attributes & read_only)) perms |= fs::perms::owner_write;
    if (attributes & hidden) perms |= fs::perms::owner_exec;
    if (attributes & system) perms |= fs::perms::group_exec;
    fs::permissions(path, perms);
}

uint8_t FileSystem::attributes(const std::string& dos_path) const {
    const fs::path path = existing_path(dos_path);
    // A lent file is there for reading only, and its host bits are not the drive's.
    return path == host_path(dos_path) ? host_attributes(path) : archive | read_only;
}

void FileSystem::set_attributes(const std::string& dos_path, uint8_t attributes) {
    const fs::path path = existing_path(dos_path);
    if (path != host_path(dos_path) || write_protected) throw DosError::access_denied;
    if (attributes & (volume_label | folder | 0xC0)) throw DosError::access_denied;
    // For a folder the call succeeds without changing anything.
    if (!fs::is_directory(path)) set_host_attributes(path, attributes);
}

uint16_t FileSystem::open(const std::string& dos_path, int access) {
    const fs::path path = existing_path(dos_path);
    if (access != 0 && path != host_path(dos_path)) throw DosError::access_denied;
    if (access != 0 && (host_attributes(path) & read_only)) throw DosError::access_denied;
    // Access 0 reads and 1 writes; other values open for both.
    return open_host(path, access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
}

void FileSystem::check_directory_write() const {
    // An unset renames_left does not equal 0, so it limits nothing.
    if (write_protected || renames_left == 0) throw DosError::access_denied;
}

uint16_t FileSystem::create(const std::string& dos_path, uint8_t attributes) {
    const fs::path path = host_path(dos_path);
    check_directory_write();
    const bool existed = fs::is_regular_file(path);
    if (existed && (host_attributes(path) & read_only)) throw DosError::access_denied;
    if (attributes & (volume_label | folder | 0xC0)) throw DosError::access_denied;
    // Has to be read before open_host, which truncates the file. The checks above come first for
    // the same reason: a refused create must leave the old contents alone.
    const uint64_t old_size = existed ? fs::file_size(path) : 0;
    const uint16_t handle = open_host(path, O_RDWR | O_CREAT | O_TRUNC);
    // The bytes of the old contents are gone, so their span must not be spoiled in the new file.
    unsaved_.erase(path);
    // The entry gets its attributes as it is made: no moment shows the file without them.
    set_host_attributes(path, attributes);
    free_bytes += old_size;
    return handle;
}

uint16_t FileSystem::create_new(const std::string& dos_path, uint8_t attributes) {
    if (fs::exists(host_path(dos_path))) throw DosError::file_exists;
    return create(dos_path, attributes);
}

std::pair<uint16_t, std::string> FileSystem::create_unique(const std::string& dos_folder, uint32_t seed,
                                                           uint8_t attributes) {
    // With seed 1Fh and a file 0000001F in the folder, the next try is 00000020. After FFFFFFFF
    // the count wraps to 0.
    for (uint32_t number = seed;; ++number) {
        const std::string name = format("%08X", number);
        if (!fs::exists(host_path(dos_folder + name))) return {create(dos_folder + name, attributes), name};
    }
}

std::map<std::string, uint8_t> FileSystem::find(const std::string& pattern, uint8_t attributes) const {
    const size_t star = pattern.find('*');
    if (star == std::string::npos) throw RunError("unknown kind of file pattern: " + pattern);
    std::map<std::string, uint8_t> found;
    // Taking the error here makes a missing last folder give an empty result. A missing drive or
    // parent folder still throws, from host_path.
    std::error_code no_such_folder;
    for (const auto& entry : fs::directory_iterator(host_path(pattern.substr(0, star)), no_such_folder)) {
        if (!entry.is_regular_file() ||
            upper_case(entry.path().extension()) != upper_case(pattern.substr(star + 1)))
            continue;
        const uint8_t entry_attributes = host_attributes(entry.path());
        // Hidden and system entries show only to a search that asks for them.
        if (entry_attributes & (hidden | system) & ~attributes) continue;
        found[entry.path().filename()] = entry_attributes;
    }
    return found;
}

// The reference stays good until its handle is closed, as a map does not move its other elements.
const FileSystem::OpenFile& FileSystem::file(uint16_t handle) const {
    const auto found = open_files_.find(handle);
    if (found == open_files_.end()) throw DosError::bad_handle;
    return found->second;
}

void FileSystem::close(uint16_t handle) {
    ::close(file(handle).descriptor);
    open_files_.erase(handle);
}

std::optional<fs::path> FileSystem::path_of(uint16_t handle) const {
    const auto found = open_files_.find(handle);
    if (found == open_files_.end()) return {};
    return found->second.path;
}

void FileSystem::close_all() {
    while (!open_files_.empty()) close(open_files_.begin()->first);
}

std::vector<uint8_t> FileSystem::read(uint16_t handle, size_t bytes) {
    std::vector<uint8_t> data(bytes);
    const ssize_t count = ::read(file(handle).descriptor, data.data(), bytes);
    if (count < 0) throw DosError::access_denied;
    // Near the end of the file fewer bytes come, and at the end none. The cut is made before
    // on_read, so the hook sees just what was read.
    data.resize(count);
    if (on_read) on_read(file(handle).path, data);
    return data;
}

// Writes as much as the disk has room for and returns that count, which may be less than was
// asked. Only growth uses free space: at position 100 of a 150-byte file with 20 bytes free, a
// write of 100 puts down 70, ends at 170 and leaves 0 free.
size_t FileSystem::write(uint16_t handle, const std::vector<uint8_t>& data) {
    const uint64_t position = seek(handle, 0, SEEK_CUR);
    // The larger of position and length, so that size - position below cannot wrap when the
    // position lies past the end.
    const uint64_t size = std::max<uint64_t>(position, seek(handle, 0, SEEK_END));
    // Measuring the length moved the file position to the end; the write must start where the
    // program left it.
    seek(handle, position, SEEK_SET);
    const size_t fitting = std::min<uint64_t>(data.size(), size - position + free_bytes);
    const ssize_t count = ::write(file(handle).descriptor, data.data(), fitting);
    if (count < 0) throw DosError::access_denied;
    if (count > 0) {
        // One span per file, widened to cover both writes: 0 to 10 and then 50 to 60 give 0 to 60,
        // with the gap included.
        const auto [unsaved, added] = unsaved_.try_emplace(file(handle).path, position, position + count);
        unsaved->second = {std::min<uint64_t>(unsaved->second.first, position),
                           std::max<uint64_t>(unsaved->second.second, position + count)};
    }
    free_bytes -= std::max(size, position + count) - size;
    return count;
}

uint32_t FileSystem::seek(uint16_t handle, int32_t distance, int origin) {
    const off_t position = lseek(file(handle).descriptor, distance, origin);
    if (position < 0) throw DosError::access_denied;
    return position;
}

void FileSystem::remove(const std::string& dos_path) {
    const fs::path path = host_path(dos_path);
    if (!fs::is_regular_file(path)) throw DosError::file_not_found;
    check_directory_write();
    if (host_attributes(path) & read_only) throw DosError::access_denied;
    // The size has to be read while the file is still there.
    free_bytes += fs::file_size(path);
    fs::remove(path);
    unsaved_.erase(path);
}

void FileSystem::rename(const std::string& dos_path, const std::string& new_dos_path) {
    const fs::path from = host_path(dos_path);
    const fs::path to = host_path(new_dos_path);
    if (!fs::is_regular_file(from)) throw DosError::file_not_found;
    check_directory_write();
    if (fs::exists(to)) throw DosError::access_denied;
    // check_directory_write has already refused a count of 0, so this cannot go below it.
    if (renames_left) --*renames_left;
    fs::rename(from, to);
    // Spans are kept by host path, so this one has to move along, or lose_unsaved_data would look
    // for it under the old name.
    if (const auto unsaved = unsaved_.extract(from)) {
        unsaved_.insert({to, unsaved.mapped()});
    }
}

void FileSystem::commit(uint16_t handle) { unsaved_.erase(file(handle).path); }

void FileSystem::lose_unsaved_data() {
    for (const auto& [path, span] : unsaved_) {
        if (!fs::is_regular_file(path)) continue;
        // Cut to the present length, so that spoiling never makes the file longer: a span of 100
        // to 300 in a file of 250 bytes spoils 100 to 249.
        const uint64_t end = std::min<uint64_t>(span.second, fs::file_size(path));
        if (end <= span.first) continue;
        const fs::perms perms = fs::status(path).permissions();
        // The file may have been made read-only since it was written. Its own permissions come
        // back below, before a failure is thrown.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        const int descriptor = ::open(path.c_str(), O_WRONLY);
        const std::vector<uint8_t> stale(end - span.first, stale_byte);
        const bool written = descriptor >= 0 && pwrite(descriptor, stale.data(), stale.size(), span.first) ==
                                                    static_cast<ssize_t>(stale.size());
        if (descriptor >= 0) ::close(descriptor);
        fs::permissions(path, perms);
        if (!written) throw RunError("cannot spoil " + path.string());
    }
    unsaved_.clear();
}

}  // namespace sim

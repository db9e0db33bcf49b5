// DOS drives as host folders that no DOS path can leave. The current folder is always a drive's root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sim {

std::vector<uint8_t> read_host_file(const std::filesystem::path& path);

class FileSystem {
public:
    static constexpr uint16_t first_handle = 5;

    // Directory-entry attributes. The host file keeps them in its permission bits, so that they outlast a
    // board: hidden as owner execute, system as group execute, read-only as no owner write.
    static constexpr uint8_t read_only = 0x01, hidden = 0x02, system = 0x04, volume_label = 0x08,
                             folder = 0x10, archive = 0x20;

    ~FileSystem() { close_all(); }

    std::map<char, std::filesystem::path> drives;  // by upper-case letter

    // How much more the files may grow before the disk is full.
    uint64_t free_bytes = UINT64_MAX / 2;
    bool write_protected = false;

    // So many more renames go through; after them the disk takes no directory write (no create, delete or
    // rename), as a pulled floppy or a critical error answered with Fail.
    std::optional<int> renames_left;

    // Sees what a read is about to return, and may spoil it.
    std::function<void(const std::filesystem::path& file, std::vector<uint8_t>& data)> on_read;

    // Shows a host file, for reading, in C:\ under this upper-case name unless a file there has the name.
    void lend(const std::string& name, const std::filesystem::path& file) { lent_[name] = file; }

    // Names are cut to 8.3 and match in any case; a new file gets its name in upper case. All throw DosError.
    std::filesystem::path host_path(const std::string& dos_path) const;
    std::filesystem::path existing_path(const std::string& dos_path) const;
    uint16_t open(const std::string& dos_path, int access);
    // A file that is there is emptied and takes the attributes; a read-only one is refused.
    uint16_t create(const std::string& dos_path, uint8_t attributes = 0);
    uint16_t create_new(const std::string& dos_path, uint8_t attributes = 0);  // fails when the file is there
    // Creates a file in the folder (a path that ends in "\\", or empty) under a name of eight hexadecimal
    // digits that no file there has, counting on from `seed`, and returns its handle and that name.
    std::pair<uint16_t, std::string> create_unique(const std::string& dos_folder, uint32_t seed,
                                                   uint8_t attributes = 0);
    // The files that match "FOLDER\\*.EXT" (the extension in any case), in order, with their attributes:
    // ordinary files, and hidden or system ones only where `attributes` asks for them.
    std::map<std::string, uint8_t> find(const std::string& pattern, uint8_t attributes = 0) const;
    uint8_t attributes(const std::string& dos_path) const;
    // Sets read-only, hidden, system and archive; a folder's or a lent file's are not changed.
    void set_attributes(const std::string& dos_path, uint8_t attributes);
    void close(uint16_t handle);
    std::vector<uint8_t> read(uint16_t handle, size_t bytes);
    size_t write(uint16_t handle, const std::vector<uint8_t>& data);
    uint32_t seek(uint16_t handle, int32_t distance, int origin);
    void remove(const std::string& dos_path);
    void rename(const std::string& dos_path, const std::string& new_dos_path);
    void close_all();

    // The disk keeps what is written to a file in its cache, as a write-behind cache does, until a commit
    // of the file puts it and the directory entry on the disk; a close does not. Whether any file has
    // bytes there now.
    void commit(uint16_t handle);
    bool has_unsaved_data() const { return !unsaved_.empty(); }
    // What a power cut does then: each entry keeps the length it got, and the bytes that did not reach the
    // disk are what the disk held there before, which here is `stale_byte`.
    static constexpr uint8_t stale_byte = 0xF6;
    void lose_unsaved_data();

    // The file that a handle is open on, if any.
    std::optional<std::filesystem::path> path_of(uint16_t handle) const;

private:
    struct OpenFile {
        int descriptor;
        std::filesystem::path path;
    };

    uint16_t open_host(const std::filesystem::path& path, int flags);
    static uint8_t host_attributes(const std::filesystem::path& path);
    static void set_host_attributes(const std::filesystem::path& path, uint8_t attributes);
    void check_directory_write() const;
    const OpenFile& file(uint16_t handle) const;

    std::map<std::string, std::filesystem::path> lent_;
    std::map<uint16_t, OpenFile> open_files_;
    // By host file, the span of what was written since its last commit: from its first byte to its end.
    std::map<std::filesystem::path, std::pair<uint64_t, uint64_t>> unsaved_;
};

}  // namespace sim

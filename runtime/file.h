// DOS files. After a failure `dos_error` (dos.h) says why.
#pragma once

#include <span>

#include "runtime/format.h"

// Room for a path with its drive and terminator.
constexpr size_t path_size = 128;

// The attributes of a directory entry.
constexpr uint8_t attribute_read_only = 0x01, attribute_hidden = 0x02, attribute_system = 0x04,
                  attribute_volume_label = 0x08, attribute_folder = 0x10, attribute_archive = 0x20;

// A DOS handle. Nothing closes it but close() and the program's end; on one that is not open, every call
// fails.
class File {
public:
    enum class Access : uint8_t { read, write, read_write };
    enum class Origin : uint8_t { start, current, end };

    constexpr File() = default;
    static File open(const char* path, Access access = Access::read);
    static File create(const char* path);      // empties a file that exists
    static File create_new(const char* path);  // fails when the file exists
    // Creates a file under a name that DOS makes up and no file in the folder has, with the attributes that
    // its entry gets as it is made. `path` holds the folder, ending in "\\", and gets the name behind it.
    static File create_unique(std::span<char> path, uint8_t attributes = 0);
    static File append(const char* path);  // creates a file that does not
    static constexpr File standard_input() { return File(0); }
    static constexpr File standard_output() { return File(1); }
    static constexpr File standard_error() { return File(2); }

    bool is_open() const { return handle_ != closed; }
    bool is_device() const;

    // The number of bytes read, fewer at the end of the file; -1 on an error.
    int read(FarPtr buffer, uint16_t bytes) const;
    int read(void* buffer, uint16_t bytes) const { return read(to_far(buffer), bytes); }

    // False unless all of it was written: DOS reports a full disk only by a short count, which this turns
    // into dos_disk_full.
    bool write(FarPtr data, uint16_t bytes) const;
    bool write(const void* data, uint16_t bytes) const { return write(to_far(data), bytes); }

    // The number of bytes written; -1 on an error.
    int write_some(FarPtr data, uint16_t bytes) const;

    // Formatted text with DOS line ends.
    bool print(const char* format, ...) const;

    // The new position; -1 on an error.
    int32_t seek(int32_t distance, Origin origin = Origin::start) const;

    // Has DOS put what was written, and the directory entry, on the disk before it returns: a DOS or a disk
    // cache may otherwise hold them back past the next calls, and a power cut then leaves an entry that
    // points at what the disk held before. A DOS that lacks the call writes them at the close.
    bool commit() const;

    bool close();

private:
    static constexpr uint16_t closed = 0xFFFF;
    constexpr explicit File(uint16_t handle) : handle_(handle) {}
    static File open_with(uint16_t function, const char* path);
    int transfer(uint16_t function, FarPtr data, uint16_t bytes) const;

    uint16_t handle_ = closed;
};

// Gathers characters for a file and turns "\n" into "\r\n".
class TextWriter {
public:
    explicit TextWriter(File file) : file_(file) {}
    void put(char character);
    void put(const char* text);
    TextSink sink();
    bool flush();  // false when any write so far has failed

private:
    File file_;
    bool failed_ = false;
    size_t length_ = 0;
    char buffer_[256];
};

// Reads a text file line by line. Ctrl-Z ends the text.
class LineReader {
public:
    enum class Status : uint8_t { line, too_long, end, error };

    explicit LineReader(File file) : file_(file) {}

    // The next line without its line end. A line that is too long is cut, and its rest skipped.
    Status read(std::span<char> line);

private:
    bool fill();

    File file_;
    bool ended_ = false;
    int length_ = 0;
    int position_ = 0;
    char buffer_[256];
};

bool file_exists(const char* path);
bool delete_file(const char* path);
bool rename_file(const char* path, const char* new_path);
bool get_file_attributes(const char* path, uint8_t& attributes);

// Whether the failure that `dos_error` names is the disk's being full or write-protected.
bool disk_full_or_write_protected();

// The bytes free on the current drive; 0 when DOS cannot tell.
uint32_t free_disk_space();

// The part of a path behind its drive and folders.
const char* file_name_of(const char* path);

// The name of the first ordinary file that matches, and of each further one; null when there is no more. A
// name lasts until the next call. Hidden and system files are found too where `attributes` asks for them.
const char* find_first_file(const char* pattern, uint8_t attributes = 0);
const char* find_next_file();
uint8_t found_file_attributes();  // of the file that the last call found

// The folders of PATH, one after the other.
class PathFolders {
public:
    PathFolders();

    // The next folder as PATH spells it, cut to fit. False when there is no more.
    bool next(std::span<char> folder);

private:
    FarPtr rest_;
};

// Looks for a file in the current folder and then in those of PATH, and gives the path that opens it.
bool search_path(const char* name, std::span<char> path);

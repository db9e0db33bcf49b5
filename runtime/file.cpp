/*
 * Turns file, text and search requests into DOS calls: the arguments go into a Registers, call_dos
 * runs it, and the outcome comes back as a File, a count, a bool or a pointer. Reads and writes
 * pass through transfer, above which TextWriter and LineReader keep their own buffers. A File is
 * just a handle number, so its copies share one open DOS file and position. Two things are shared
 * by the whole program: dos_error, which tells callers why a call failed, and found_file, the
 * single search record that find_first_file starts and find_next_file continues.
 */
#include "runtime/file.h"

#include "runtime/critical_error.h"
#include "runtime/dos.h"
#include "runtime/program.h"
#include "runtime/text.h"

namespace {

constexpr char end_of_text = 0x1A;

// Where DOS keeps a search between its calls.
struct {
    uint8_t search_state[21];
    uint8_t attributes;
    uint8_t time_date_and_size[8];
    char name[13];
} found_file;
// DOS writes 43 bytes here by fixed offsets, so the members must stay byte-sized and leave no
// padding.
static_assert(sizeof found_file == 43);

}  // namespace

File File::open_with(uint16_t function, const char* path) {
    Registers registers(function);
    registers.dx = near_offset(path);
    return call_dos(registers) ? File(registers.ax) : File();
}

File File::open(const char* path, Access access) {
    return open_with(dos_open | static_cast<uint8_t>(access), path);
}

File File::create(const char* path) { return open_with(dos_create, path); }

File File::create_new(const char* path) { return open_with(dos_create_new, path); }

File File::create_unique(std::span<char> path, uint8_t attributes) {
    constexpr size_t name_room = 13;  // DOS writes the name and its terminator behind the folder
    // With a path of 128 bytes the folder may take 115 characters: 115 + 13 just fits.
    if (strlen(path.data()) + name_room > path.size()) {
        dos_error = dos_path_not_found;
        return File();
    }
    Registers registers(dos_create_unique);
    registers.dx = near_offset(path.data());
    registers.cx = attributes;
    return call_dos(registers) ? File(registers.ax) : File();
}

File File::append(const char* path) {
    const File file = open(path, Access::write);
    // Only a missing file is created; after another failure, create could empty a file that
    // exists.
    if (!file.is_open()) return dos_error == dos_file_not_found ? create(path) : file;
    file.seek(0, Origin::end);
    return file;
}

bool File::is_device() const {
    constexpr uint8_t device_bit = 0x80;
    Registers registers(dos_get_device_info);
    registers.bx = handle_;
    return call_dos(registers) && (registers.dl & device_bit);
}

int File::transfer(uint16_t function, FarPtr data, uint16_t bytes) const {
    if (!is_open()) return -1;
    if (bytes == 0) return 0;  // DOS takes a write of no bytes as an order to truncate
    Registers registers(function);
    registers.bx = handle_;
    registers.cx = bytes;
    registers.ds = data.segment;
    registers.dx = data.offset;
    return call_dos(registers) ? registers.ax : -1;
}

int File::read(FarPtr buffer, uint16_t bytes) const { return transfer(dos_read, buffer, bytes); }

int File::write_some(FarPtr data, uint16_t bytes) const { return transfer(dos_write, data, bytes); }

bool File::write(FarPtr data, uint16_t bytes) const {
    const int count = write_some(data, bytes);
    // A count of -1 keeps the error that DOS gave; a short count, say 100 of 256, comes without
    // one.
    if (count >= 0 && count != bytes) dos_error = dos_disk_full;
    return count == bytes;
}

bool File::print(const char* format, ...) const {
    TextWriter writer(*this);
    va_list arguments;
    va_start(arguments, format);
    format_to_sink(writer.sink(), format, arguments);
    va_end(arguments);
    return writer.flush();
}

int32_t File::seek(int32_t distance, Origin origin) const {
    Registers registers(dos_seek | static_cast<uint8_t>(origin));
    registers.bx = handle_;
    // The distance is split into halves: 0x12345 gives cx = 1 and dx = 0x2345, and -1 gives 0xFFFF
    // in both.
    registers.cx = distance >> 16;
    registers.dx = distance;
    return call_dos(registers) ? registers.dx << 16 | registers.ax : -1;
}

bool File::commit() const {
    Registers registers(dos_commit);
    registers.bx = handle_;
    // True also where DOS lacks the call, so the result of the later close() still matters.
    return is_open() && (call_dos(registers) || dos_error == dos_invalid_function);
}

bool File::close() {
    if (!is_open()) return false;
    Registers registers(dos_close);
    registers.bx = handle_;
    // Forgotten before the call, so even a failed close is not tried twice. Other copies of this
    // File keep the old number.
    handle_ = closed;
    return call_dos(registers);
}

void TextWriter::put(char character) {
    // Room for two, as a line end takes two bytes: at length 254 it still fits, at 255 the buffer
    // goes out first.
    if (length_ + 2 > sizeof buffer_) flush();
    if (character == '\n') buffer_[length_++] = '\r';
    buffer_[length_++] = character;
}

void TextWriter::put(const char* text) {
    while (*text != '\0') put(*text++);
}

TextSink TextWriter::sink() {
    return {[](void* writer, char character) { static_cast<TextWriter*>(writer)->put(character); }, this};
}

bool TextWriter::flush() {
    if (!file_.write(buffer_, length_)) failed_ = true;
    // Emptied even after a failure, so put() always has room; failed_ remembers the loss. No
    // destructor flushes, so the owner must call this last.
    length_ = 0;
    return !failed_;
}

bool LineReader::fill() {
    if (!ended_ && position_ == length_) {
        length_ = file_.read(buffer_, sizeof buffer_);
        position_ = 0;
    }
    // The length is tested first, as an empty or failed read leaves no character to look at. Once
    // ended_ is set nothing more is read, so a length_ of -1 stays and later calls report the
    // error again.
    if (length_ <= 0 || buffer_[position_] == end_of_text) ended_ = true;
    return !ended_;
}

LineReader::Status LineReader::read(std::span<char> line) {
    // Decided before any character is taken: a last line without a line end still counts as a
    // line, and only the next call gives the end.
    Status status = fill() ? Status::line : Status::end;
    size_t length = 0;
    while (fill()) {
        const char character = buffer_[position_++];
        if (character == '\n') break;
        if (character == '\r') continue;
        // Keeps a byte for the terminator, so `line` must hold at least one: with four bytes,
        // "abcdef" gives "abc" and too_long.
        if (length + 1 < line.size()) {
            line[length++] = character;
        } else {
            status = Status::too_long;
        }
    }
    line[length] = '\0';
    return length_ < 0 ? Status::error : status;
}

bool file_exists(const char* path) {
    uint8_t attributes;
    return get_file_attributes(path, attributes) && !(attributes & attribute_folder);
}

bool get_file_attributes(const char* path, uint8_t& attributes) {
    Registers registers(dos_get_attributes);
    registers.dx = near_offset(path);
    if (!call_dos(registers)) return false;
    attributes = registers.cl;
    return true;
}

bool disk_full_or_write_protected() {
    return dos_error == dos_disk_full || dos_error == dos_write_protected ||
           (dos_error == dos_failed_on_critical_error && failed_critical_error == critical_write_protect);
}

bool delete_file(const char* path) {
    Registers registers(dos_delete);
    registers.dx = near_offset(path);
    return call_dos(registers);
}

bool rename_file(const char* path, const char* new_path) {
    Registers registers(dos_rename);
    registers.dx = near_offset(path);
    registers.di = near_offset(new_path);
    return call_dos(registers);
}

uint32_t free_disk_space() {
    constexpr uint16_t invalid_drive = 0xFFFF;
    Registers registers(dos_get_free_space);
    call_dos(registers);
    // Sectors per cluster, bytes per sector and free clusters, multiplied in 32 bits: 8 * 512 *
    // 1000 is 4096000. A failure shows in ax, so the result of call_dos is not needed.
    return registers.ax == invalid_drive ? 0 : uint32_t{registers.ax} * registers.cx * registers.bx;
}

const char* file_name_of(const char* path) {
    const char* name = path;
    for (; *path != '\0'; ++path) {
        // "C:\\DOS\\EDIT.COM" gives "EDIT.COM" and "C:\\" an empty name. The result points into
        // `path`, which lets folder_of take the difference as a length.
        if (find_character(":\\/", *path)) name = path + 1;
    }
    return name;
}

const char* find_first_file(const char* pattern, uint8_t attributes) {
    Registers set_area(dos_set_transfer_area);
    set_area.dx = near_offset(&found_file);
    call_dos(set_area);
    Registers find(dos_find_first);
    find.dx = near_offset(pattern);
    find.cx = attributes;
    return call_dos(find) ? found_file.name : nullptr;
}

const char* find_next_file() {
    // Continues from the state in found_file, so a new find_first_file ends the earlier search.
    Registers find(dos_find_next);
    return call_dos(find) ? found_file.name : nullptr;
}

uint8_t found_file_attributes() { return found_file.attributes; }

PathFolders::PathFolders() : rest_(find_environment("PATH")) {}

bool PathFolders::next(std::span<char> folder) {
    if (!rest_) return false;
    size_t length = 0;
    char character;
    for (; (character = far_read_byte(rest_)) != ';' && character != '\0'; rest_ += 1) {
        if (length + 1 < folder.size()) folder[length++] = character;
    }
    folder[length] = '\0';
    // A null rest_ marks the end. After "A;" one more, empty folder follows, for which search_path
    // tries the bare name.
    rest_ = character == ';' ? rest_ + 1 : FarPtr{};
    return true;
}

bool search_path(const char* name, std::span<char> path) {
    if (copy_text(path, name) && file_exists(name)) return true;
    for (PathFolders folders; folders.next(path);) {
        // "C:\\DOS" needs a backslash; "C:\\" and "C:" have nothing behind the separator and get
        // none.
        if (*file_name_of(path.data()) != '\0') append_text(path, "\\");
        if (append_text(path, name) && file_exists(path.data())) return true;
    }
    return false;
}

// Tests 10 and 11: the drive's first two sectors, to and from a file.

#include "common/parameters.h"
#include "modules/storage/dskchk/dos_files.h"
#include "modules/storage/dskchk/tests.h"
#include "modules/storage/dskchk/tracks.h"
#include "runtime/dos.h"
#include "runtime/file_replacement.h"
#include "runtime/text.h"

namespace {

constexpr uint8_t partition_sectors = 2;
constexpr uint16_t partition_bytes = partition_sectors * sector_bytes;
constexpr Track partition_track = {0, 0};

bool contains_partition_extension(const char* name) {
    for (; *name != '\0'; ++name) {
        if (starts_with_ignoring_case(name, ".PT")) return true;
    }
    return false;
}

// So that a message says which of the folders searched the file is in. Stays as it is when DOS cannot tell.
void make_full_path(std::span<char> path) {
    constexpr uint16_t dos_get_full_path = 0x6000;
    char full_path[path_size];
    Registers registers(dos_get_full_path);
    registers.si = near_offset(path.data());
    registers.di = near_offset(full_path);
    if (call_dos(registers)) copy_text(path, full_path);
}

TestResult find_partition_file(std::span<char> path) {
    char name[path_size];
    if (!switch_text("/file", name)) return report_test_error(Error::file_switch_missing);
    make_upper_case(name);
    if (!contains_partition_extension(name)) return report_test_error(Error::file_extension, name);
    if (file_name_of(name) != name) return passed_if(copy_text(path, name));
    if (!search_path(name, path)) return report_test_error(Error::file_not_found, name);
    make_full_path(path);
    return test_passed;
}

// The previous backup stays whole until the new one is all on the disk: a full or failing disk must not
// leave a stub in its place.
TestResult save_partition_file() {
    char path[path_size];
    if (find_partition_file(path) != test_passed) return test_failed;
    FileReplacement replacement(path);
    if (!replacement.file().is_open()) return report_file_error(Error::file_open, path);
    if (write_file(replacement.file(), path, read_buffer, partition_bytes) != test_passed) return test_failed;
    return replacement.commit() ? test_passed : report_file_error(Error::file_close, path);
}

TestResult restore_partition_file() {
    char path[path_size];
    if (find_partition_file(path) != test_passed) return test_failed;
    recover_replaced_file(path);
    const File file = File::open(path);
    if (!file.is_open()) return report_file_error(Error::file_open, path);
    return read_file(file, path, write_buffer, partition_bytes) | close_file(file, path);
}

TestResult transfer_partition_sectors(DiskFunction function, FarPtr buffer) {
    const uint8_t status = hd_transfer(function, partition_track, 1, partition_sectors, buffer);
    return status == disk_ok ? test_passed
                             : report_bios_error(Error::bios_at_sector, function, status, partition_track, 1);
}

}  // namespace

TestResult save_partition_sectors() {
    if (transfer_partition_sectors(disk_read, read_buffer) != test_passed) return test_failed;
    return save_partition_file();
}

TestResult restore_partition_sectors() {
    if (restore_partition_file() != test_passed) return test_failed;
    return transfer_partition_sectors(disk_write, write_buffer);
}

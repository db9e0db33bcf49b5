/*
 * Wraps the DOS file calls so that a test sees only passed or failed. A negative count or a failed
 * close is reported with DOS's reason, any other unexpected count with the two numbers.
 */
#include "modules/storage/dskchk/dos_files.h"

#include "runtime/dos.h"

namespace {

// 200 bytes instead of 512 is an error without a DOS reason, since the call itself succeeded.
TestResult check_count(const char* name, uint16_t expected, int count) {
    return count == expected ? test_passed : report_test_error(Error::file_count, name, expected, count);
}

}  // namespace

TestResult report_file_error(Error error, const char* name) {
    return report_test_error(error, name, dos_error_text());
}

TestResult write_file(File file, const char* name, FarPtr data, uint16_t bytes) {
    const int count = file.write_some(data, bytes);
    return count < 0 ? report_file_error(Error::file_write, name) : check_count(name, bytes, count);
}

TestResult read_file(File file, const char* name, FarPtr data, uint16_t bytes) {
    const int count = file.read(data, bytes);
    return count < 0 ? report_file_error(Error::file_read, name) : check_count(name, bytes, count);
}

TestResult close_file(File file, const char* name) {
    return file.close() ? test_passed : report_file_error(Error::file_close, name);
}

#include "runtime/file_replacement.h"

#include "runtime/deferred_break.h"
#include "runtime/dos.h"
#include "runtime/text.h"

namespace {

constexpr char old_copy_mark = '~';
constexpr size_t extension_size = 3;

// False when the name does not fit, or is itself the name of an old copy.
bool old_copy_name(const char* path, std::span<char> old_path) {
    if (!copy_text(old_path, path)) return false;
    char* name = old_path.data() + (file_name_of(path) - path);
    char* dot = name;
    while (*dot != '\0' && *dot != '.') ++dot;
    if (*dot == '\0') return format_text(old_path, "%s.%c", path, old_copy_mark);
    char* extension = dot + 1;
    if (strlen(extension) < extension_size) return format_text(old_path, "%s%c", path, old_copy_mark);
    // DOS keeps three characters of an extension, so the mark takes the place of the third.
    extension[extension_size - 1] = old_copy_mark;
    extension[extension_size] = '\0';
    return !same_text_ignoring_case(old_path.data(), path);
}

}  // namespace

void recover_replaced_file(const char* path) {
    char old_path[path_size];
    if (!old_copy_name(path, old_path) || file_exists(path) || !file_exists(old_path)) return;
    const DeferredBreak deferred_break;
    rename_file(old_path, path);
}

FileReplacement::FileReplacement(const char* path) : path_(path) {
    recover_replaced_file(path);
    // Renaming would get round the old file's read-only attribute.
    File old_file = File::open(path, File::Access::write);
    const bool writable = old_file.is_open() ? old_file.close() : dos_error == dos_file_not_found;
    if (writable && name_beside(new_path_, "replace.new")) file_ = File::create(new_path_);
    if (!file_.is_open()) new_path_[0] = '\0';
}

FileReplacement::~FileReplacement() {
    file_.close();
    if (new_path_[0] != '\0') delete_file(new_path_);
}

bool FileReplacement::name_beside(std::span<char> path, const char* name) const {
    return format_text(path, "%.*s%s", file_name_of(path_) - path_, path_, name);
}

bool FileReplacement::commit() {
    char old_path[path_size];
    if (!file_.close() || !old_copy_name(path_, old_path)) return false;
    const DeferredBreak deferred_break;
    // The file is there (the constructor put back any old copy), so an old copy now is a stale one.
    delete_file(old_path);
    const bool had_file = rename_file(path_, old_path);
    if (!rename_file(new_path_, path_)) {
        if (had_file) rename_file(old_path, path_);
        return false;
    }
    new_path_[0] = '\0';
    if (had_file) delete_file(old_path);
    return true;
}

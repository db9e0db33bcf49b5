#include "runtime/file_replacement.h"

#include "runtime/deferred_break.h"
#include "runtime/dos.h"

FileReplacement::FileReplacement(const char* path) : path_(path) {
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
    if (!file_.close() || !name_beside(old_path, "replace.old")) return false;
    const DeferredBreak deferred_break;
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

// Writing a file so that a whole copy of it, the old or the new, is on the disk at every moment.
#pragma once

#include "runtime/critical_error.h"
#include "runtime/deferred_break.h"
#include "runtime/file.h"

// The old copy of a file is kept, while the new one takes its place, beside it under a name of its own: the
// last character of the extension becomes "~" (SELFSENS.CFG: SELFSENS.CF~), or "~" ends a shorter one. If
// the disk stops taking directory writes between the two renames, that copy is all there is of the file.
// This puts it back when the file is missing; whatever opens or replaces such a file calls it first.
void recover_replaced_file(const char* path);

class FileReplacement {
public:
    // Puts back an old copy left by an earlier replacement, then creates a scratch file beside `path`. `file`
    // is not open when that fails or `path` may not be written.
    explicit FileReplacement(const char* path);
    ~FileReplacement();  // deletes a scratch file that was not committed
    FileReplacement(const FileReplacement&) = delete;

    const File& file() const { return file_; }

    // Closes the file and puts it in the place of the old one. After false the old one is as it was, or
    // under the name of its old copy, for recover_replaced_file.
    bool commit();

private:
    bool name_beside(std::span<char> path, const char* name) const;

    // Neither Ctrl-Break nor a critical error may end the run half way: the scratch file would be left.
    const DeferredBreak deferred_break_;
    const CriticalErrorsFail critical_errors_fail_;
    const char* path_;
    char new_path_[path_size] = "";
    File file_;
};

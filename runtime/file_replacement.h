// Writing a file so that a whole copy of it, the old or the new, is on the disk at every moment.
#pragma once

#include "runtime/critical_error.h"
#include "runtime/file.h"

class FileReplacement {
public:
    // Creates a scratch file beside `path`. `file` is not open when that fails or `path` may not be written.
    explicit FileReplacement(const char* path);
    ~FileReplacement();  // deletes a scratch file that was not committed
    FileReplacement(const FileReplacement&) = delete;

    const File& file() const { return file_; }

    // Closes the file and puts it in the place of the old one. After false the old one is as it was.
    bool commit();

private:
    bool name_beside(std::span<char> path, const char* name) const;

    const CriticalErrorsFail critical_errors_fail_;  // DOS must not end the run half way
    const char* path_;
    char new_path_[path_size] = "";
    File file_;
};

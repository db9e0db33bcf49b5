// Writing a file so that a whole copy of it, the old or the new, is on the disk at every moment.
#pragma once

#include "runtime/critical_error.h"
#include "runtime/deferred_break.h"
#include "runtime/file.h"

// Before the new copy is begun, a journal beside the file names the file and the scratch file that takes the
// new copy. Both names are made from one that DOS made up for a file of ours and that no file in the folder
// had, so neither is ever a user's. The journal is written under the made-up name, created hidden and system
// at once, and gets its extension ".JNL" only once DOS has it whole on the disk; a cut before that leaves the
// marked file of the made-up name, no longer than a journal, holding the journal or part of it or what the
// disk held before, which recovery deletes (or settles, when it is the whole journal), as the old file was
// not touched yet. The new copy too is whole on the disk before the old file is deleted and the scratch file
// renamed to its name; the journal goes last. Where the disk or
// the power stopped that part of the way, this finishes the replacement (the scratch file is whole once the
// old file is gone) or undoes it (the old file is still there), for the journals of ours in the folder of
// `path` only: a file that is neither a whole journal nor an unfinished one with the mark is never acted on,
// whatever its name. False when a journal of ours is still there, or DOS could not list the folder. Whatever
// opens or replaces a file of this kind calls it first.
bool recover_replaced_file(const char* path);

class FileReplacement {
public:
    enum class Step : uint8_t {
        listing_folder,
        earlier_replacement,
        opening_file,
        journal,
        new_copy,
        putting_in_place,
        done
    };

    // Finishes or undoes an earlier replacement in the folder, writes the journal, and creates the scratch
    // file. `file` is not open when that fails or `path` may not be written; `dos_error` then says why, and
    // is dos_disk_full when the journal found no room.
    explicit FileReplacement(const char* path);
    ~FileReplacement();  // deletes what was not committed, the journal last
    FileReplacement(const FileReplacement&) = delete;

    const File& file() const { return file_; }

    // Closes the file and puts it in the place of the old one. After false the old one is as it was, or
    // gone with the new one whole in the scratch file, which the next recover_replaced_file puts in its
    // place.
    bool commit();

    // What failed, for a refusal, when the file is not open, its writing failed or commit() returned false:
    // "listing the folder", "writing the journal", "writing the new copy", "putting the new copy in place"...
    // `dos_error` still holds DOS's answer there until the next DOS call.
    const char* failed_step() const;

private:
    bool write_journal();

    // Neither Ctrl-Break nor a critical error may end the run half way: the scratch file would be left.
    const DeferredBreak deferred_break_;
    const CriticalErrorsFail critical_errors_fail_;
    const char* path_;
    Step step_ = Step::listing_folder;
    bool had_file_ = false;
    char journal_path_[path_size] = "";  // each is empty once nothing is left to delete
    char scratch_path_[path_size] = "";
    File file_;
};

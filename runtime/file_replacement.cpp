#include "runtime/file_replacement.h"

#include "runtime/dos.h"
#include "runtime/text.h"

namespace {

constexpr char journal_extension[] = ".JNL";
constexpr char scratch_extension[] = ".NEW";
constexpr char journal_signature[8] = {'R', 'E', 'P', 'L', 'A', 'C', 'E', 0x1A};
constexpr size_t scratch_name_size = 14;  // a DOS name with its terminator
constexpr size_t file_name_size = 64;
constexpr size_t made_up_name_length = 8;
// So many journals of ours are settled in one call at most; more are never left by one run.
constexpr int most_journals = 4;
// A file that DOS makes up for a journal is created with these at once: a user's file of ordinary making has
// neither, so a cut before the journal is whole leaves a file that can be told for ours.
constexpr uint8_t journal_mark = attribute_hidden | attribute_system;

// What the journal holds. Its length and checksum tell a whole one from a cut one or someone else's file.
struct Journal {
    char signature[sizeof journal_signature];
    uint16_t bytes;
    uint16_t checksum;
    uint8_t had_file;  // the file was there when the replacement began
    uint8_t reserved;
    char scratch[scratch_name_size];  // names in the journal's folder
    char file[file_name_size];
};
static_assert(sizeof(Journal) == 92);

uint16_t checksum_of(const Journal& journal) {
    Journal copy = journal;
    copy.checksum = 0;
    uint16_t sum = 0;
    for (const uint8_t byte : std::span(reinterpret_cast<const uint8_t*>(&copy), sizeof copy)) {
        sum = static_cast<uint16_t>(sum << 1 | sum >> 15) + byte;
    }
    return sum;
}

// A name that stays in the folder: not empty, terminated within its field, and without drive or folder.
bool is_bare_name(std::span<const char> name) {
    const void* end = memchr(name.data(), '\0', name.size());
    return end != nullptr && end != name.data() && file_name_of(name.data()) == name.data();
}

bool is_whole(const Journal& journal) {
    return memcmp(journal.signature, journal_signature, sizeof journal_signature) == 0 &&
           journal.bytes == sizeof journal && journal.checksum == checksum_of(journal) &&
           is_bare_name(journal.scratch) && is_bare_name(journal.file);
}

// The current folder of a drive (a letter, or 0 for the current drive), spelt out from its root and ending in
// a backslash. A relative form such as ".\" is not used for the files of a replacement: some DOSes answer a
// search of ".\" for hidden and system files with "path not found" once an earlier program has run, and
// find the same files under the folder's whole path.
bool current_folder(char drive, std::span<char> folder) {
    if (drive == 0) {
        Registers current(dos_get_current_drive);
        call_dos(current);
        drive = static_cast<char>('A' + current.al);
    }
    constexpr size_t dos_folder_size = 64;
    char below_root[dos_folder_size] = "";
    Registers registers(dos_get_current_folder);
    registers.dl = static_cast<uint8_t>((drive & ~0x20) - 'A' + 1);
    registers.si = near_offset(below_root);
    if (!call_dos(registers)) return false;
    const char root[] = {drive, ':', '\\', '\0'};
    return copy_text(folder, root) && append_text(folder, below_root) &&
           (below_root[0] == '\0' || append_text(folder, "\\"));
}

// The folder part of `path`, in a form that a name can follow: a path without a folder, or with only a drive,
// gets the current folder of its drive.
bool folder_of(const char* path, std::span<char> folder) {
    const char* name = file_name_of(path);
    const size_t length = name - path;
    if (length + 1 > folder.size()) return false;
    if (length == 0 || (length == 2 && path[1] == ':')) return current_folder(length ? path[0] : 0, folder);
    memcpy(folder.data(), path, length);
    folder[length] = '\0';
    return true;
}

bool beside(std::span<char> path, const char* other_path, const char* name) {
    return folder_of(other_path, path) && append_text(path, name);
}

// The same path with the extension of its name replaced.
bool with_extension(std::span<char> path, const char* source, const char* extension) {
    if (!copy_text(path, source)) return false;
    char* name = path.data() + (file_name_of(source) - source);
    if (char* dot = const_cast<char*>(find_character(name, '.'))) *dot = '\0';
    return append_text(path, extension);
}

enum class Presence : uint8_t { absent, present, unknown };

// Unknown when DOS could not tell, or a folder has the name: recovery must then leave the journal.
Presence presence_of(const char* path) {
    dos_error = 0;
    if (file_exists(path)) return Presence::present;
    return dos_error == dos_file_not_found ? Presence::absent : Presence::unknown;
}

// A file is taken for a journal only when it has exactly a journal's bytes, they check, and the scratch file
// that it names has the journal's own made-up name. It need not carry the mark of ours: where DOS keeps no
// attributes, a journal could not be settled otherwise, and a user's copy does not check under another name.
bool read_journal(const char* path, Journal& journal) {
    File file = File::open(path);
    const int count = file.read(&journal, sizeof journal);
    char beyond;
    const bool ends = file.read(&beyond, 1) == 0;
    file.close();
    char own_scratch[path_size];
    return count == sizeof journal && ends && is_whole(journal) &&
           with_extension(own_scratch, path, scratch_extension) &&
           same_text_ignoring_case(file_name_of(own_scratch), journal.scratch);
}

// Exactly the attributes that a file made up for a journal is created with; archive says nothing.
bool has_mark(uint8_t attributes) { return (attributes & ~attribute_archive) == journal_mark; }

// The form of a name that DOS makes up for a new file: eight letters or digits, without an extension. The
// user's files are not made with the mark, so a marked file of this name and a journal's size is ours.
bool is_made_up_name(const char* name) {
    size_t length = 0;
    for (; name[length] != '\0'; ++length) {
        if (!is_letter_or_digit(name[length])) return false;
    }
    return length == made_up_name_length;
}

// A file of a journal's length or less. Its bytes say nothing: where a cut falls before DOS has all of a
// new file on the disk, its entry can give the length that was written while its bytes are whatever the
// disk held there before, not the journal's.
bool is_journal_sized(const char* path) {
    File file = File::open(path);
    Journal bytes;
    char beyond;
    const bool fits = file.read(&bytes, sizeof bytes) >= 0 && file.read(&beyond, 1) == 0;
    file.close();
    return fits;
}

// Finishes or undoes the replacement that a whole journal names, and then deletes the journal.
bool settle(const char* journal_path, const Journal& journal) {
    char file[path_size], scratch[path_size];
    if (!beside(file, journal_path, journal.file) || !beside(scratch, journal_path, journal.scratch))
        return false;
    const Presence scratch_presence = presence_of(scratch);
    if (scratch_presence == Presence::unknown) return false;
    if (scratch_presence == Presence::present) {
        const Presence file_presence = presence_of(file);
        if (file_presence == Presence::unknown) return false;
        // The old file goes only once the scratch file is whole; while the old one is there, it stays.
        const bool finish = file_presence == Presence::absent && journal.had_file;
        if (finish ? !rename_file(scratch, file) : !delete_file(scratch)) return false;
    }
    return delete_file(journal_path);
}

enum class Found : uint8_t { other, journal, unfinished_journal };

// What a file in the folder is to recovery, as it is now. A journal has its extension once it is whole on
// the disk. Before that it is a marked file under the name that DOS made up, of a journal's length or less:
// that one is ours whatever its bytes, as the user's files are not made so, and it is deleted unless it
// holds the whole journal, which is settled as it stands (DOS may have put the journal on the disk and not
// yet its rename).
Found kind_of(const char* path, uint8_t attributes) {
    Journal journal;
    if (attributes & (attribute_read_only | attribute_folder | attribute_volume_label)) return Found::other;
    if (find_character(file_name_of(path), '.'))
        return read_journal(path, journal) ? Found::journal : Found::other;
    if (!has_mark(attributes) || !is_made_up_name(file_name_of(path))) return Found::other;
    if (read_journal(path, journal)) return Found::journal;
    return is_journal_sized(path) ? Found::unfinished_journal : Found::other;
}

// Adds the files of ours that match `pattern` to `names`. Nothing is renamed or deleted in the folder while
// DOS keeps a search of it: that would disturb the search. False when the folder could not be listed whole.
bool find_journals(const char* pattern, char (&names)[most_journals][scratch_name_size], int& count) {
    // Some DOSes let "*" match names with an extension too; those are the other search's.
    const bool with_extension = find_character(file_name_of(pattern), '.') != nullptr;
    const char* name = find_first_file(pattern, journal_mark);
    for (; name != nullptr && count < most_journals; name = find_next_file()) {
        char path[path_size];
        if ((find_character(name, '.') != nullptr) != with_extension) continue;
        if (beside(path, pattern, name) && kind_of(path, found_file_attributes()) != Found::other)
            copy_text(names[count++], name);
    }
    return name == nullptr && (dos_error == dos_no_more_files || dos_error == dos_file_not_found);
}

// Settles a journal of ours, or deletes an unfinished one, after looking at it once more.
bool settle_found(const char* path) {
    uint8_t attributes;
    Journal journal;
    if (!get_file_attributes(path, attributes)) return false;
    switch (kind_of(path, attributes)) {
        case Found::journal: return read_journal(path, journal) && settle(path, journal);
        // Deleted with its mark on: cleared first, a cut in between would leave a file that no run knows.
        case Found::unfinished_journal: return delete_file(path);
        case Found::other: return true;
    }
    return false;
}

// Settles what it finds; `failed` then says which part failed first, with `dos_error` as DOS gave it there.
bool recover(const char* path, FileReplacement::Step& failed) {
    const DeferredBreak deferred_break;
    const CriticalErrorsFail critical_errors_fail;
    failed = FileReplacement::Step::listing_folder;
    // Whole journals have the extension; a file that DOS made up has a name without one.
    char journals[path_size], made_up[path_size];
    if (!beside(journals, path, "*") || !append_text(journals, journal_extension) ||
        !beside(made_up, path, "*")) {
        dos_error = dos_path_not_found;
        return false;
    }
    char names[most_journals][scratch_name_size];
    int count = 0;
    bool listed = find_journals(journals, names, count);
    uint16_t error = dos_error;
    if (!find_journals(made_up, names, count) && listed) {
        listed = false;
        error = dos_error;
    }
    bool settled = true;
    for (int index = 0; index < count; ++index) {
        char found_path[path_size];
        if (!beside(found_path, journals, names[index]) || !settle_found(found_path)) {
            if (listed && settled) error = dos_error;
            settled = false;
        }
    }
    if (!listed || !settled) {
        if (listed) failed = FileReplacement::Step::earlier_replacement;
        dos_error = error;
        return false;
    }
    return true;
}

// Whether no file or folder has the name; dos_error says why not.
bool is_free_name(const char* path) {
    const Presence presence = presence_of(path);
    if (presence == Presence::present || (presence == Presence::unknown && dos_error == 0))
        dos_error = dos_file_exists;
    return presence == Presence::absent;
}

// Deletes a file that was made for nothing, keeping the error that undid it.
void delete_after_failure(const char* path) {
    const uint16_t error = dos_error;
    delete_file(path);
    dos_error = error;
}

}  // namespace

bool recover_replaced_file(const char* path) {
    FileReplacement::Step failed;
    return recover(path, failed);
}

FileReplacement::FileReplacement(const char* path) : path_(path) {
    // Until a journal of ours is settled the file may be in its scratch file.
    if (!recover(path, step_)) return;
    // A read-only file is refused before anything is written.
    step_ = Step::opening_file;
    File old_file = File::open(path, File::Access::write);
    had_file_ = old_file.is_open();
    if (had_file_ ? !old_file.close() : dos_error != dos_file_not_found) return;
    step_ = Step::journal;
    if (!write_journal()) return;
    step_ = Step::new_copy;
    file_ = File::create_new(scratch_path_);
    if (!file_.is_open()) scratch_path_[0] = '\0';
}

const char* FileReplacement::failed_step() const {
    switch (step_) {
        case Step::listing_folder: return "listing the folder";
        case Step::earlier_replacement: return "settling an earlier replacement";
        case Step::opening_file: return "opening the file";
        case Step::journal: return "writing the journal";
        case Step::new_copy: return "writing the new copy";
        case Step::putting_in_place: return "putting the new copy in place";
        case Step::done: break;
    }
    return "nothing";
}

FileReplacement::~FileReplacement() {
    file_.close();
    // A scratch file that stays keeps its journal, so that the next recovery deletes it.
    if (scratch_path_[0] != '\0' && !delete_file(scratch_path_)) return;
    if (journal_path_[0] != '\0') delete_file(journal_path_);
}

// The journal is whole on the disk before it gets its name; a cut before that leaves only a file of a made-up
// name, with the mark of ours and no more than a journal's length, that the next recovery deletes.
bool FileReplacement::write_journal() {
    char made_up[path_size], journal_path[path_size], scratch_path[path_size];
    if (!folder_of(path_, made_up)) return false;
    File file = File::create_unique(made_up, journal_mark);
    if (!file.is_open()) return false;
    Journal journal{.bytes = sizeof journal, .had_file = had_file_};
    memcpy(journal.signature, journal_signature, sizeof journal_signature);
    bool written = with_extension(journal_path, made_up, journal_extension) &&
                   with_extension(scratch_path, made_up, scratch_extension) &&
                   copy_text(journal.scratch, file_name_of(scratch_path)) &&
                   copy_text(journal.file, file_name_of(path_)) &&
                   // Names that no file has now are ours once we create them.
                   is_free_name(journal_path) && is_free_name(scratch_path);
    journal.checksum = checksum_of(journal);
    written = written && file.write(to_far(&journal), sizeof journal) && file.commit();
    written = file.close() && written && rename_file(made_up, journal_path);
    if (!written) {
        delete_after_failure(made_up);
        return false;
    }
    copy_text(journal_path_, journal_path);
    copy_text(scratch_path_, scratch_path);
    return true;
}

bool FileReplacement::commit() {
    // The new copy is whole on the disk before the old one goes.
    if (!file_.commit()) {
        const uint16_t error = dos_error;
        file_.close();
        dos_error = error;
        return false;
    }
    if (!file_.close()) return false;
    step_ = Step::putting_in_place;
    if (had_file_ && !delete_file(path_)) return false;
    if (!rename_file(scratch_path_, path_)) {
        // With the old file gone, the scratch file is the only whole copy: it stays, with its journal.
        if (had_file_) scratch_path_[0] = journal_path_[0] = '\0';
        return false;
    }
    scratch_path_[0] = '\0';
    step_ = Step::done;
    // A journal left now names a scratch file that is gone, and the next recovery only deletes it.
    delete_file(journal_path_);
    journal_path_[0] = '\0';
    return true;
}

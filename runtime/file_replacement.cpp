#include "runtime/file_replacement.h"

#include "runtime/dos.h"
#include "runtime/text.h"

namespace {

constexpr char journal_extension[] = ".JNL";
constexpr char scratch_extension[] = ".NEW";
constexpr char journal_signature[8] = {'R', 'E', 'P', 'L', 'A', 'C', 'E', 0x1A};
constexpr size_t scratch_name_size = 14;  // a DOS name with its terminator
constexpr size_t file_name_size = 64;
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

// The folder part of `path`, in a form that a name can follow.
bool folder_of(const char* path, std::span<char> folder) {
    const char* name = file_name_of(path);
    const size_t length = name - path;
    if (length + 1 > folder.size()) return false;
    memcpy(folder.data(), path, length);
    folder[length] = '\0';
    // DOS wants a folder that ends in a backslash where it makes up a name: "C:" becomes "C:.\".
    return length > 0 && path[length - 1] != ':' ? true : append_text(folder, ".\\");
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

// The bytes that a journal made under `path` starts with, as far as they do not depend on the file it names;
// false where the scratch name would not fit.
bool known_head(const char* path, Journal& head) {
    char scratch[path_size];
    head = Journal{.bytes = sizeof head};
    memcpy(head.signature, journal_signature, sizeof journal_signature);
    return with_extension(scratch, path, scratch_extension) && copy_text(head.scratch, file_name_of(scratch));
}

// A marked file under a made-up name whose bytes are the start of the journal that the name would have got,
// or all of it: the journal's write or its rename was cut, and the file to replace was not touched yet.
bool is_unfinished_journal(const char* path, uint8_t attributes) {
    Journal head, found{};
    if (!has_mark(attributes) || !known_head(path, head)) return false;
    File file = File::open(path);
    const int count = file.read(&found, sizeof found);
    file.close();
    if (count == sizeof found) return read_journal(path, found);
    if (count < 0) return false;
    // The checksum and whether the file was there cannot be foreseen, nor the name of the file; what was
    // written of them is only taken as it stands.
    const auto* expected = reinterpret_cast<const uint8_t*>(&head);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&found);
    const size_t known = std::min<size_t>(count, offsetof(Journal, file));
    for (size_t offset = 0; offset < known; ++offset) {
        const bool foreseen = offset != offsetof(Journal, checksum) &&
                              offset != offsetof(Journal, checksum) + 1 &&
                              offset != offsetof(Journal, had_file);
        if (foreseen ? bytes[offset] != expected[offset]
                     : offset == offsetof(Journal, had_file) && bytes[offset] > 1)
            return false;
    }
    return true;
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

// What a file in the folder is to recovery, as it is now. A journal has its extension once it is whole; the
// name that DOS made up for it has none.
Found kind_of(const char* path, uint8_t attributes) {
    Journal journal;
    if (attributes & (attribute_read_only | attribute_folder | attribute_volume_label)) return Found::other;
    if (find_character(file_name_of(path), '.'))
        return read_journal(path, journal) ? Found::journal : Found::other;
    return is_unfinished_journal(path, attributes) ? Found::unfinished_journal : Found::other;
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

}  // namespace

bool recover_replaced_file(const char* path) {
    const DeferredBreak deferred_break;
    const CriticalErrorsFail critical_errors_fail;
    // Whole journals have the extension; a file that DOS made up has a name without one.
    char journals[path_size], made_up[path_size];
    if (!beside(journals, path, "*") || !append_text(journals, journal_extension) ||
        !beside(made_up, path, "*"))
        return false;
    char names[most_journals][scratch_name_size];
    int count = 0;
    bool settled = find_journals(journals, names, count);
    settled = find_journals(made_up, names, count) && settled;
    for (int index = 0; index < count; ++index) {
        char found_path[path_size];
        settled = beside(found_path, journals, names[index]) && settle_found(found_path) && settled;
    }
    return settled;
}

FileReplacement::FileReplacement(const char* path) : path_(path) {
    // Until a journal of ours is settled the file may be in its scratch file.
    if (!recover_replaced_file(path)) return;
    // A read-only file is refused before anything is written.
    File old_file = File::open(path, File::Access::write);
    had_file_ = old_file.is_open();
    if (had_file_ ? !old_file.close() : dos_error != dos_file_not_found) return;
    if (!write_journal()) return;
    file_ = File::create_new(scratch_path_);
    if (!file_.is_open()) scratch_path_[0] = '\0';
}

FileReplacement::~FileReplacement() {
    file_.close();
    // A scratch file that stays keeps its journal, so that the next recovery deletes it.
    if (scratch_path_[0] != '\0' && !delete_file(scratch_path_)) return;
    if (journal_path_[0] != '\0') delete_file(journal_path_);
}

// The journal is whole before it gets its name; a cut in its own write leaves only a file of a made-up name,
// with the mark of ours, that holds the journal's first bytes or none, and that the next recovery deletes.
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
                   presence_of(journal_path) == Presence::absent &&
                   presence_of(scratch_path) == Presence::absent;
    journal.checksum = checksum_of(journal);
    const int count = written ? file.write_some(to_far(&journal), sizeof journal) : -1;
    // DOS tells a full disk only by the short count.
    if (count >= 0 && count != sizeof journal) dos_error = dos_disk_full;
    written = count == sizeof journal;
    written = file.close() && written && rename_file(made_up, journal_path);
    if (!written) {
        delete_file(made_up);
        return false;
    }
    copy_text(journal_path_, journal_path);
    copy_text(scratch_path_, scratch_path);
    return true;
}

bool FileReplacement::commit() {
    if (!file_.close() || (had_file_ && !delete_file(path_))) return false;
    if (!rename_file(scratch_path_, path_)) {
        // With the old file gone, the scratch file is the only whole copy: it stays, with its journal.
        if (had_file_) scratch_path_[0] = journal_path_[0] = '\0';
        return false;
    }
    scratch_path_[0] = '\0';
    // A journal left now names a scratch file that is gone, and the next recovery only deletes it.
    delete_file(journal_path_);
    journal_path_[0] = '\0';
    return true;
}

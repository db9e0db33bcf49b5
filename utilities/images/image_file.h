// An image file: how it gets its name, and reading and writing it. A routine that fails has reported why.
#pragma once

#include "runtime/file.h"
#include "utilities/images/messages.h"

struct ImageKind {
    const char* extension;  // ".ECU"
    const char* key;        // of the parameter that names the file
    const char* trace_key;  // what the verbose line calls the file
    int digit = 0;          // ends a generated name
};

struct ImagePiece {
    FarPtr start;
    uint16_t bytes;
};

class ImageFile {
public:
    explicit ImageFile(const ImageKind& kind) : kind_(kind) {}
    ImageFile(const ImageFile&) = delete;
    ~ImageFile() { file_.close(); }

    const char* name() const { return name_; }
    void trace_name() const;

    // From "/file", the package or the operator; "gen" stands for a generated name. When the operator does
    // not want the image the run ends.
    bool name_for_save();

    // Replaces the file; a write that fails leaves the old one.
    TestResult write(std::span<const ImagePiece> pieces) const;
    TestResult write(FarPtr data, uint16_t bytes) const { return write({{{data, bytes}}}); }

    // From "/file", the package, the package's key for this BIOS, or a menu.
    bool name_for_reading() { return take_given_name() || take_name_from_menu(); }

    // The same, unless "/nomenu" makes an image that nothing names unnecessary. Then `restore` gives the
    // result.
    template <typename Restore>
    TestResult restore_with(Restore restore) {
        if (take_given_name()) return restore(*this);
        if (skipped_without_menu()) return test_passed;
        return take_name_from_menu() ? restore(*this) : test_failed;
    }

    bool check_extension() const;

    // Looks for a bare name along PATH.
    bool locate(Error not_found = Error::file_not_found);
    bool open(Error not_found = Error::file_not_found);

    // All three of the above.
    bool find_and_open(Error not_found = Error::file_not_found) {
        return check_extension() && locate(not_found) && open(not_found);
    }

    const File& file() const { return file_; }
    bool read_exactly(FarPtr buffer, uint16_t bytes) const;

    // Reports an error whose message takes the file's name. Always false.
    bool fail(Error error) const;

private:
    bool take_switch_or_parameter();
    bool take_given_name();
    bool take_name_from_menu();
    bool skipped_without_menu() const;
    void ask_file_name();
    const char* label() const { return kind_.extension + 1; }

    const ImageKind& kind_;
    char name_[path_size] = "";
    File file_;
};

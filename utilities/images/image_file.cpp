#include "utilities/images/image_file.h"

#include "common/operator.h"
#include "common/parameters.h"
#include "runtime/deferred_break.h"
#include "runtime/dos.h"
#include "runtime/file_replacement.h"
#include "runtime/text.h"
#include "utilities/images/bios_id.h"
#include "utilities/images/file_menu.h"
#include "utilities/images/frame.h"
#include "utilities/images/generated_name.h"

namespace {

constexpr size_t longest_name = 80;

bool ends_with(const char* text, const char* ending) {
    return strlen(text) >= strlen(ending) && same_text(text + strlen(text) - strlen(ending), ending);
}

}  // namespace

void ImageFile::trace_name() const { trace("%s=%s\n", kind_.trace_key, name_); }

bool ImageFile::fail(Error error) const {
    report_test_error(error, name_);
    return false;
}

bool ImageFile::take_switch_or_parameter() {
    const std::span<char> name(name_, longest_name + 1);
    return switch_text("/file", name) || kolmu_param_string(kind_.key, name);
}

void ImageFile::ask_file_name() {
    for (;;) {
        kolmu_print(MSG_PROMPT, "\nEnter a file name with extention %s.\n", kind_.extension);
        kolmu_print(MSG_PROMPT, "Please include complete pathname or file may be lost.\n");
        kolmu_print(MSG_PROMPT, "File name: ");
        kolmu_read_answer({name_, longest_name + 1});
        make_upper_case(name_);
        if (ends_with(name_, kind_.extension)) return;
        kolmu_print(MSG_DETAIL, "\nRemember to use %s extension.\n", kind_.extension);
    }
}

bool ImageFile::name_for_save() {
    if (!take_switch_or_parameter()) {
        if (!operator_says_yes("Do you want to save this image? (Y/N)")) end_run(test_passed);
        ask_file_name();
        kolmu_write_string(selfsense_file, kind_.key, file_name_of(name_));
    } else if (same_text_ignoring_case(name_, "gen")) {
        randname(name_, kind_.extension, kind_.digit);
        kolmu_write_string(selfsense_file, kind_.key, name_);
    }
    make_upper_case(name_);
    return check_extension();
}

TestResult ImageFile::write(std::span<const ImagePiece> pieces) const {
    const DeferredBreak deferred_break;
    FileReplacement replacement(name_);
    const File& file = replacement.file();
    if (!file.is_open())
        return report_test_error(dos_error == dos_disk_full ? Error::write_failed : Error::file_not_found,
                                 name_);
    bool written = true;
    for (const ImagePiece& piece : pieces) written = written && file.write(piece.start, piece.bytes);
    return written && replacement.commit() ? test_passed : report_test_error(Error::write_failed, name_);
}

bool ImageFile::take_given_name() {
    const bool given =
        take_switch_or_parameter() ||
        kolmu_param_string(ShortText("%s_%s", bios_id_stem().text, kind_.key), {name_, longest_name + 1});
    make_upper_case(name_);
    return given;
}

bool ImageFile::take_name_from_menu() {
    if (select_image_file(name_, kind_.extension) != test_passed) return false;
    make_upper_case(name_);
    return true;
}

bool ImageFile::skipped_without_menu() const {
    if (!find_switch("/nomenu")) return false;
    kolmu_print(MSG_DETAIL, "%s image not required\n", label());
    return true;
}

bool ImageFile::check_extension() const {
    for (const char* rest = name_; *rest != '\0'; ++rest) {
        if (starts_with_ignoring_case(rest, kind_.extension)) return true;
    }
    report_test_error(Error::wrong_extension, label());
    return false;
}

bool ImageFile::locate(Error not_found) {
    recover_replaced_file(name_);
    if (file_name_of(name_) != name_) return true;
    char path[path_size];
    return search_path(name_, path) ? copy_text(name_, path) : fail(not_found);
}

bool ImageFile::open(Error not_found) {
    trace_name();
    recover_replaced_file(name_);
    file_ = File::open(name_);
    return file_.is_open() || fail(not_found);
}

bool ImageFile::read_exactly(FarPtr buffer, uint16_t bytes) const {
    const int count = file_.read(buffer, bytes);
    return count == bytes || fail(count < 0 ? Error::read_failed : Error::file_too_short);
}

#include "utilities/images/file_menu.h"

#include "runtime/text.h"
#include "utilities/images/messages.h"

namespace {

constexpr size_t most_names = 100;

using Path = char[path_size];

struct Menu {
    FarBuffer names;
    size_t count = 0;

    void add(const Path& name) { far_copy(names.start() + count++ * path_size, to_far(name), path_size); }
    void get(size_t entry, Path& name) const {
        far_copy(to_far(name), names.start() + entry * path_size, path_size);
    }
};

void add_files_of(char* folder, const char* extension, Menu& menu) {
    const size_t length = strlen(folder);
    if (length == 0) return;
    if (folder[length - 1] == '\\') folder[length - 1] = '\0';
    Path path;
    if (!format_text(path, "%s\\*%s", folder, extension)) return;
    for (const char* file = find_first_file(path); file && menu.count < most_names; file = find_next_file()) {
        if (format_text(path, "%s\\%s", folder, file)) menu.add(path);
    }
}

std::optional<uint32_t> ask_for_entry(const Menu& menu) {
    kolmu_print(MSG_PROMPT, "The following files were found in the current path:\n");
    for (size_t entry = 0; entry < menu.count; ++entry) {
        Path name;
        menu.get(entry, name);
        kolmu_print(MSG_PROMPT, "(%d) %s\n", entry, name);
    }
    kolmu_print(MSG_DETAIL, "Warning - Systems configuration information,\n will be overwritten\n");
    kolmu_print(MSG_PROMPT, "Enter the number of your selection(CRTL-C to Exit)?");
    char answer[81];
    kolmu_read_answer(answer);
    kolmu_print(MSG_PROGRESS, "\n");

    const char* rest = trim(answer);
    const auto entry = scan_digits(rest, 10);
    return entry && *rest == '\0' && *entry < menu.count ? entry : std::nullopt;
}

}  // namespace

TestResult select_image_file(Path& name, const char* extension) {
    Menu menu;
    if (!menu.names.allocate(most_names * path_size)) return report_test_error(Error::out_of_memory);
    Path folder;
    for (PathFolders folders; folders.next(folder);) add_files_of(folder, extension, menu);

    if (menu.count == 0) {
        kolmu_print(MSG_DETAIL, "No %s files found in the current path\n", extension);
        name[0] = '\0';
        return test_passed;
    }
    std::optional<uint32_t> entry;
    while (!entry) entry = ask_for_entry(menu);
    menu.get(*entry, name);
    kolmu_print(MSG_PROGRESS, " \n");
    return test_passed;
}

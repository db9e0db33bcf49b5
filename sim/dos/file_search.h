// DOS's find-first and find-next, for patterns of the form "folder\*.EXT".
#pragma once

#include <set>

#include "sim/dos/dos.h"

namespace sim {

// Answers functions 1Ah, 4Eh and 4Fh of interrupt 21h. 1Ah keeps the address of the transfer area,
// 4Eh fills a sorted set with the matching names, and both search calls then take the first name
// out of the set and write it to that area. The set is thus the search position: a new 4Eh
// replaces it, and 4Fh goes on with what is left.
class FileSearch : public Device {
public:
    explicit FileSearch(Board& board) : files_(board.get<Dos>().files) {
        board.firmware.serve_interrupt(0x21, [this](Call& call) { return serve(call); });
    }

private:
    bool serve(Call& call) {
        constexpr uint16_t name_offset = 30, no_more_files = 18;
        if (call.ah == 0x1A) transfer_area_ = call.ds_dx();
        if (call.ah == 0x4E) list(call.memory.read_text(call.ds_dx()));
        if (call.ah != 0x4E && call.ah != 0x4F) return call.ah == 0x1A;
        call.set_carry(found_.empty());
        if (found_.empty()) {
            call.ax = no_more_files;
        } else {
            call.memory.write_text(transfer_area_ + name_offset, found_.extract(found_.begin()).value());
        }
        return true;
    }

    void list(const std::string& pattern) {
        const size_t star = pattern.find('*');
        if (star == std::string::npos) throw RunError("unknown kind of file pattern: " + pattern);
        // Emptied before the folder is looked up, so a missing drive or folder leaves no names of
        // the last search, and serve answers with carry set.
        found_.clear();
        try {
            std::error_code no_such_folder;
            for (const auto& entry : std::filesystem::directory_iterator(
                     files_.host_path(pattern.substr(0, star)), no_such_folder)) {
                if (entry.is_regular_file() && entry.path().extension() == pattern.substr(star + 1))
                    found_.insert(entry.path().filename());
            }
        } catch (DosError) {
            // A drive that is not there has no files.
        }
    }

    FileSystem& files_;
    uint32_t transfer_area_ = 0;
    std::set<std::string> found_;
};

}  // namespace sim

// Interrupt 21h.

#include "sim/dos/dos.h"

namespace sim {
namespace {

// 8,640,000, the unit in which the clock functions convert between ticks and times.
constexpr uint64_t hundredths_per_day = 24 * 60 * 60 * 100;
constexpr uint8_t break_checking_function = 0x33;
constexpr uint16_t standard_output = 1, standard_error = 2;
// A cluster is 8 * 512 = 4096 bytes.
constexpr uint16_t sector_bytes = 512, sectors_per_cluster = 8, clusters = 65000;

// Handles below the first file handle are the standard ones, and they count as the console.
bool is_console(uint16_t handle) { return handle < FileSystem::first_handle; }

}  // namespace

// Decides which calls can meet a critical error or a power cut. Functions that take a path count
// whatever the path is; those that take a handle depend on what it stands for. Moving the file
// position (42h) does not count.
bool Dos::goes_to_disk(const Call& call) const {
    switch (call.ah) {
        case 0x3C:
        case 0x3D:
        case 0x41:
        case 0x43:
        case 0x4E:
        case 0x4F:
        case 0x56:
        case 0x5A:
        case 0x5B:
        case 0x6C: return true;
        case 0x3E:
        case 0x3F:
        case 0x40: return !is_console(call.bx) || (output_to_disk && call.bx == standard_output);
        case 0x68: return !is_console(call.bx);
        case 0x4B: return call.al == 0x03;  // an overlay is read from the disk
        default: return false;
    }
}

// Decides which calls write protection stops. Opening, closing and committing are not among them,
// though they go to the disk.
bool Dos::writes_to_disk(const Call& call) const {
    switch (call.ah) {
        case 0x3C:
        case 0x40:
        case 0x41:
        case 0x56:
        case 0x5A:
        case 0x5B:
        // Function 40h needs the question about the handle again, since a write to the console
        // touches no disk.
        case 0x6C: return goes_to_disk(call);
        case 0x43: return call.al == 0x01;  // setting attributes
        default: return false;
    }
}

// A write that the power cuts has moved part of its bytes, as a disk takes them sector by sector.
bool Dos::cuts_power(const Call& call) {
    // Calls are counted while a cut is pending, and run sets the count back to zero. With
    // at_disk_call = 3, two disk calls pass and the third is cut.
    if (!power_cut || ++disk_calls_ != power_cut->at_disk_call) return false;
    if (call.ah == 0x40 && !is_console(call.bx) && power_cut->write_moves_half) {
        std::vector<uint8_t> data = memory_.read_bytes(call.ds_dx(), call.cx);
        // An odd count rounds down: of five bytes, two are written.
        data.resize(data.size() / 2);
        try {
            files.write(call.bx, data);
        } catch (DosError) {
            // The write would have failed whole: nothing moved.
        }
    }
    // This follows the partial write, so that its bytes can be lost too.
    if (power_cut->unsaved_data_lost) files.lose_unsaved_data();
    // One setting cuts one run. A later run has power unless a test sets a cut again.
    power_cut.reset();
    power_went_ = true;
    board_.stop();
    return true;
}

bool Dos::serve(Call& call) {
    if (on_call) on_call(call);
    // Function 33h is left out so that a program can read or switch off the checking without being
    // broken into.
    if (break_checking && call.ah != break_checking_function && take_ctrl_break(call)) return true;
    // The power cut is tried first, so a call that it stops neither reaches on_file_call nor
    // raises a critical error.
    if (goes_to_disk(call) && (cuts_power(call) || take_critical_error(call))) return true;
    // These functions report no error through the carry flag, so they are served before it is
    // cleared.
    if (serve_without_status(call) || serve_clock(call)) return true;
    try {
        // Success is assumed here. The functions below just fill in their results, and a DosError
        // thrown anywhere in them becomes the error code with carry set.
        call.set_carry(false);
        return serve_files(call) || serve_memory(call);
    } catch (DosError error) {
        call.ax = static_cast<uint16_t>(error);
        call.set_carry(true);
        return true;
    }
}

bool Dos::serve_without_status(Call& call) {
    if (break_on && (call.ah == 0x25 || call.ah == 0x35) && take_ctrl_break(call)) return true;
    switch (call.ah) {
        case 0x09: {
            const std::string text = memory_.read_text(call.ds_dx());
            // The dollar sign ends the text and is not printed. Without one, the whole string that
            // was read goes out.
            console_.print(text.substr(0, text.find('$')));
            break;
        }
        case 0x0B:
            // When Ctrl-Break is taken the registers belong to its handler, and the function runs
            // again afterwards, so AL is left alone.
            if (!take_ctrl_break(call)) call.al = console_.keys.empty() ? 0x00 : 0xFF;
            break;
        case 0x19: call.al = 'C' - 'A'; break;
        case 0x1A: transfer_area_ = call.ds_dx(); break;
        case 0x25: memory_.write32(call.al * 4, FarAddress{call.ds, call.dx}.packed()); break;
        // AL gets the major and AH the minor version, so a program sees DOS 6.22.
        case 0x30: call.ax = 22 << 8 | 6; break;
        case break_checking_function:
            if (call.al == 0) call.dl = break_checking;
            if (call.al == 1) break_checking = call.dl;
            return call.al <= 1;
        case 0x35:
            call.bx = memory_.read16(call.al * 4);
            call.es = memory_.read16(call.al * 4 + 2);
            break;
        case 0x36:
            call.ax = sectors_per_cluster;
            call.cx = sector_bytes;
            // Free clusters are capped at the disk's total, which also keeps the number within 16
            // bits. 10,000,000 free bytes give 2441.
            call.bx = std::min<uint64_t>(files.free_bytes / (sectors_per_cluster * sector_bytes), clusters);
            call.dx = clusters;
            break;
        case 0x4C: terminate(call); break;
        case 0x51:
        case 0x62: call.bx = psp_; break;
        case 0x52:
            call.es = list_of_lists.segment;
            call.bx = list_of_lists.offset;
            break;
        default: return false;
    }
    return true;
}

// The date is not stored as such: it is the boot date plus the midnights the BIOS has counted. The
// time of day comes from the BIOS tick count, so both follow the emulated clock.
bool Dos::serve_clock(Call& call) {
    using namespace std::chrono;
    const days since_boot(bios_.midnights);
    if (call.ah == 0x2A) {
        const year_month_day today(boot_date + since_boot);
        call.cx = int(today.year());
        call.dh = unsigned(today.month());
        call.dl = unsigned(today.day());
        call.al = weekday(today).c_encoding();
    } else if (call.ah == 0x2B) {
        const year_month_day date = year(call.cx) / call.dh / call.dl;
        call.al = date.ok() && call.cx >= 1980 && call.cx <= 2099 ? 0x00 : 0xFF;
        // The days already passed are taken off, so that reading the date adds them back. After
        // two midnights, setting 16 March makes the boot date 14 March.
        if (call.al == 0) boot_date = sys_days(date) - since_boot;
    } else if (call.ah == 0x2C) {
        const uint64_t time =
            memory_.read32(SystemBios::tick_count) * hundredths_per_day / SystemBios::ticks_per_day;
        // 13:45:30.25 is 4,953,025 hundredths: CH = 13, CL = 45, and below DH = 30, DL = 25.
        call.cx = time / 360000 << 8 | time / 6000 % 60;
        call.dx = time / 100 % 60 << 8 | time % 100;
    } else if (call.ah == 0x2D) {
        // The ticks are rounded up because function 2Ch rounds down, so a program that reads the
        // clock straight back does not get an earlier time than it set. Fields out of range give
        // FFh and leave the count unchanged.
        const uint64_t time = ((call.ch * 60 + call.cl) * 60 + call.dh) * 100 + call.dl;
        const uint32_t ticks =
            (time * SystemBios::ticks_per_day + hundredths_per_day - 1) / hundredths_per_day;
        call.al = call.ch < 24 && call.cl < 60 && call.dh < 60 && call.dl < 100 ? 0x00 : 0xFF;
        if (call.al == 0) memory_.write32(SystemBios::tick_count, ticks);
    } else {
        return false;
    }
    return true;
}

bool Dos::serve_files(Call& call) {
    // Reads the caller's memory when called, so functions that take no path leave DS:DX alone.
    const auto path = [&] { return memory_.read_text(call.ds_dx()); };
    switch (call.ah) {
        case 0x3C: call.ax = files.create(path(), call.cl); break;
        // The low two bits are the access mode. The sharing bits above them are dropped.
        case 0x3D: call.ax = files.open(path(), call.al & 3); break;
        case 0x3E: files.close(call.bx); break;
        case 0x3F: read(call); break;
        case 0x40: write(call); break;
        case 0x41: files.remove(path()); break;
        case 0x42: {
            // The offset comes in as CX:DX and the new position goes out as DX:AX. Position 10002h
            // returns DX = 1 and AX = 2.
            const uint32_t position = files.seek(call.bx, call.cx << 16 | call.dx, call.al);
            call.dx = position >> 16;
            call.ax = position;
            break;
        }
        case 0x43:
            if (call.al == 0) call.cx = files.attributes(path());
            if (call.al == 1) files.set_attributes(path(), call.cl);
            return call.al <= 1;
        // Bit 7 tells a program that the handle is a device. For a file the low bits give the
        // drive, 2 being C.
        case 0x44: call.dx = is_console(call.bx) ? 0x80D3 : 0x0002; return call.al == 0;
        case 0x4E:
        case 0x4F: find_file(call); break;
        case 0x56: files.rename(path(), memory_.read_text(call.es_di())); break;
        case 0x5A: create_unique(call); break;
        case 0x5B: call.ax = files.create_new(path(), call.cl); break;
        case 0x68:
            // The console has nothing to save, so the call succeeds without doing anything.
            if (!is_console(call.bx)) files.commit(call.bx);
            break;
        case 0x47:  // each drive's current folder is its root
            // 0 means the current drive and 1 means A. The answer is an empty string because DOS
            // leaves out the drive and the first backslash.
            if (call.dl != 0 && !files.drives.contains('A' + call.dl - 1)) throw DosError::invalid_drive;
            memory_.write8(FarAddress{call.ds, call.si}.linear(), 0);
            break;
        case 0x60: {
            std::string full = memory_.read_text(FarAddress{call.ds, call.si}.linear());
            // A name without a drive is put on C: from the root: both X and \X become C:\X.
            if (full.find(':') == std::string::npos) full.insert(0, full.starts_with('\\') ? "C:" : "C:\\");
            full += '\0';
            memory_.write_bytes(call.es_di(), std::vector<uint8_t>(full.begin(), full.end()));
            break;
        }
        default: return false;
    }
    return true;
}

void Dos::read(Call& call) {
    std::vector<uint8_t> data;
    if (is_console(call.bx)) {
        if (take_ctrl_break(call)) return;
        const std::string text = console_.read_input(call.cx);
        // The second check catches a Ctrl-Break that came while the input was read. What was typed
        // is dropped, and the function starts over if the handler returns.
        if (take_ctrl_break(call)) return;
        data.assign(text.begin(), text.end());
    } else {
        data = files.read(call.bx, call.cx);
    }
    memory_.write_bytes(call.ds_dx(), data);
    // The count can be below CX, which is how a program notices the end of a file.
    call.ax = data.size();
}

void Dos::write(Call& call) {
    const std::vector<uint8_t> data = memory_.read_bytes(call.ds_dx(), call.cx);
    if (!is_console(call.bx)) {
        call.ax = files.write(call.bx, data);
    } else if (!take_ctrl_break(call)) {
        console_.print(std::string(data.begin(), data.end()), call.bx == standard_error);
        call.ax = call.cx;
    }
}

// Find-first takes a pattern of the form "FOLDER\\*.EXT" and the attributes to look for in CX, and puts
// each file's attributes, size and name into the transfer area.
void Dos::find_file(Call& call) {
    constexpr uint32_t attribute_offset = 0x15, size_offset = 0x1A, name_offset = 0x1E;
    // Find-first (4Eh) makes the list, and both functions then hand out its first entry, in the
    // map's name order. There is one list for the whole of DOS, so a new find-first drops what an
    // earlier search had left.
    if (call.ah == 0x4E) {
        found_folder_ = memory_.read_text(call.ds_dx());
        // Cuts FOLDER\*.EXT down to FOLDER\, to which each found name is appended. The pattern
        // must contain an asterisk.
        found_folder_.resize(found_folder_.find('*'));
        found_files_ = files.find(memory_.read_text(call.ds_dx()), call.cl);
    }
    if (found_files_.empty()) throw DosError::no_more_files;
    // These are copies, so they remain valid after the entry is erased.
    const auto [name, attributes] = *found_files_.begin();
    found_files_.erase(found_files_.begin());
    const std::filesystem::path path = files.host_path(found_folder_ + name);
    std::error_code gone;
    // The file may have been deleted since the search began. Its size is then given as 0 instead
    // of an exception.
    const uintmax_t size = std::filesystem::file_size(path, gone);
    memory_.write8(transfer_area_ + attribute_offset, attributes);
    memory_.write32(transfer_area_ + size_offset, gone ? 0 : static_cast<uint32_t>(size));
    memory_.write_text(transfer_area_ + name_offset, name);
}

// DOS makes the name from the time of day, and appends it to the folder in the caller's buffer.
void Dos::create_unique(Call& call) {
    std::string folder = memory_.read_text(call.ds_dx());
    // An empty folder stays empty, since a backslash would turn it into the root.
    if (!folder.empty() && !folder.ends_with('\\') && !folder.ends_with('/')) folder += '\\';
    const auto [handle, name] = files.create_unique(folder, memory_.read32(SystemBios::tick_count), call.cl);
    // The full name replaces the folder in the caller's buffer, which needs room for it. If the
    // file cannot be created, the exception leaves the buffer as it was.
    memory_.write_text(call.ds_dx(), folder + name);
    call.ax = handle;
}

bool Dos::serve_memory(Call& call) {
    if (call.ah == 0x48) {
        const uint16_t paragraphs = call.bx;
        // A request that is too large gets the largest free size in BX, and allocate then throws
        // the error for AX. Programs ask for FFFFh paragraphs to learn how much is free.
        if (paragraphs > arena.largest_free()) call.bx = arena.largest_free();
        call.ax = arena.allocate(paragraphs, psp_);
    } else if (call.ah == 0x49) {
        arena.free(call.es);
    } else if (call.ax == 0x4B03) {
        const auto path = files.existing_path(memory_.read_text(call.ds_dx()));
        if (std::filesystem::is_directory(path)) throw DosError::access_denied;
        // The first word at ES:BX is the segment where the caller wants the overlay. No prefix is
        // made and no memory allocated, so the caller must own the space.
        load_image(read_host_file(path), memory_.read16(call.es_bx()));
    } else {
        return false;
    }
    return true;
}

}  // namespace sim

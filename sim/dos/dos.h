// DOS: the root command interpreter's memory, loading and ending a program, and interrupt 21h.
// A device adds a function with firmware.serve_interrupt(0x21, ...).
#pragma once

#include <chrono>
#include <functional>

#include "sim/bios/system_bios.h"
#include "sim/dos/arena.h"
#include "sim/dos/dos_error.h"
#include "sim/dos/file_system.h"

namespace sim {

class Dos : public Device {
public:
    // The list of lists; the NUL device's header at its offset 22h starts the chain of drivers.
    static constexpr FarAddress list_of_lists{0x0080, 0x0026};
    static constexpr uint16_t environment_paragraphs = 32;

    explicit Dos(Board& board);

    FileSystem files;
    Arena arena;
    bool break_on = false;  // as BREAK=ON: the vector functions notice Ctrl-Break too
    std::chrono::sys_days boot_date = std::chrono::year(1997) / 3 / 14;
    bool break_checking = false;  // BREAK=ON: not only the console's functions notice Ctrl-Break

    // A call that goes to the disk meets a critical error when the disk is write-protected (for a write) or
    // the drive is not ready (once, for the next such call). DOS then asks interrupt 24h, which the command
    // interpreter answers as a test sets it here; Abort ends the program through its terminate address.
    enum class CriticalErrorAnswer : uint8_t { retry = 1, abort = 2, fail = 3 };
    CriticalErrorAnswer critical_error_answer = CriticalErrorAnswer::abort;
    bool drive_not_ready = false;
    // Standard output goes to a file on drive C: (as with "> LOG.TXT"), so every print reaches the disk. The
    // console still shows what was printed.
    bool output_to_disk = false;

    // The power goes at the disk call of this number (from 1, counting the calls that on_file_call sees) in
    // the next run: the board stops there, and nothing more runs, closes or puts back. A write at that call
    // moves the first half of its bytes, or none. The files keep what reached them, and a rename is whole or
    // undone. What a commit had not yet put on the disk may be lost as well (see FileSystem).
    struct PowerCut {
        int at_disk_call;
        bool write_moves_half;
        bool unsaved_data_lost = false;
    };
    std::optional<PowerCut> power_cut;
    bool power_went() const { return power_went_; }

    // See every call of interrupt 21h as it comes in, and every one of them that goes to the disk.
    std::function<void(const Call&)> on_call;
    std::function<void(const Call&)> on_file_call;

    // The root interpreter, which interrupt 2Eh points into, and its environment. A program gets a copy.
    uint16_t root_psp() const { return root_psp_; }
    uint16_t root_environment() const;
    std::vector<std::string> variables() const;  // "NAME=value"
    std::optional<std::string> variable(const std::string& name) const;
    void set_variable(const std::string& name, const std::string& value);

    // Runs a host file as C:\NAME.EXE and returns its exit code. Throws RunError.
    uint8_t run(const std::filesystem::path& program, const std::string& arguments);

    // Puts an MZ file's image at a segment. Ours have no relocations.
    void load_image(const std::vector<uint8_t>& file, uint16_t segment);

    void record_state(MachineState& state) const override;

private:
    void add_root_interpreter();
    uint16_t copy_environment(const std::string& program_path);
    void fill_psp(uint16_t psp, uint16_t environment, uint16_t parent, const std::string& arguments);
    void check_stack_guard(uint32_t guard);
    void terminate(Call& call);
    bool take_ctrl_break(Call& call);
    bool goes_to_disk(const Call& call) const;
    bool writes_to_disk(const Call& call) const;
    bool take_critical_error(Call& call);
    bool cuts_power(const Call& call);
    void answer_critical_error(Call& call);

    bool serve(Call& call);
    bool serve_without_status(Call& call);
    bool serve_clock(Call& call);
    bool serve_files(Call& call);
    bool serve_memory(Call& call);
    void read(Call& call);
    void write(Call& call);
    void find_file(Call& call);
    void create_unique(Call& call);

    Board& board_;
    Memory& memory_;
    Console& console_;
    SystemBios& bios_;
    FarAddress back_in_interpreter_;
    FarAddress after_critical_error_;
    Registers critical_call_;
    uint16_t root_psp_ = 0;
    uint16_t psp_ = 0;
    uint8_t exit_code_ = 0;
    int disk_calls_ = 0;
    bool power_went_ = false;
    uint32_t transfer_area_ = 0;                  // where a file search puts what it found
    std::map<std::string, uint8_t> found_files_;  // what the file search has yet to give, with attributes
    std::string found_folder_;                    // where it looks
};

}  // namespace sim

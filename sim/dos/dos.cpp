// Processes: the root interpreter, and loading and ending a program.

#include "sim/dos/dos.h"

#include "build_settings.h"

namespace sim {
namespace {

// Owns the drivers' block, and a new environment until its program has a segment to own it.
constexpr uint16_t dos_owner = 8;
constexpr uint16_t psp_paragraphs = 0x10;
constexpr uint16_t page_paragraphs = 0x100;
constexpr uint32_t psp_memory_end = 0x02, psp_saved_vectors = 0x0A, psp_parent = 0x16, psp_environment = 0x2C;
constexpr uint32_t psp_command_tail = 0x80;
constexpr size_t longest_command_tail = 126;

// A program's prefix keeps vectors 22h (terminate), 23h (Ctrl-Break) and 24h (critical error).
constexpr uint32_t process_vectors = 0x22 * 4;
// Three vectors of four bytes each, in the order 22h, 23h, 24h.
constexpr size_t process_vector_bytes = 12;

constexpr uint8_t stack_guard_byte = 0xA5;

constexpr uint16_t write_protect_error = 0, drive_not_ready_error = 2;
constexpr uint8_t critical_write = 0x01, critical_data_area = 0x06, critical_fail_or_retry = 0x18;
constexpr uint16_t failed_on_critical_error = 0x53;
constexpr uint8_t drive_c = 2;
constexpr size_t trap_bytes = 2;

// Each value counts 16-bit words from the start of the file, so mz_cs = 11 is the word at byte 22.
enum MzWord {
    mz_magic = 0,
    mz_header_paragraphs = 4,
    mz_least_extra = 5,
    mz_ss = 7,
    mz_sp = 8,
    mz_ip = 10,
    mz_cs = 11
};

uint16_t mz(const std::vector<uint8_t>& file, MzWord word) {
    return file[2 * word] | file[2 * word + 1] << 8;
}

// The 32 bytes cover every word that MzWord names. The second line keeps the header inside the
// file, so image_of can skip it without running past the end.
bool is_mz(const std::vector<uint8_t>& file) {
    return file.size() >= 32 && mz(file, mz_magic) == 0x5A4D &&
           mz(file, mz_header_paragraphs) * 16u <= file.size();
}

// A file without an MZ header is image from its first byte. The span points into the file's
// vector, which must outlive it.
std::span<const uint8_t> image_of(const std::vector<uint8_t>& file) {
    return std::span(file).subspan(is_mz(file) ? mz(file, mz_header_paragraphs) * 16 : 0);
}

// Each variable ends in a zero and one more zero ends the block, so "A=1" alone takes five bytes.
// An empty block still gets two zeros.
std::string environment_block(const std::vector<std::string>& variables) {
    std::string block;
    for (const std::string& variable : variables) block += variable + '\0';
    return block + (block.empty() ? std::string(2, '\0') : std::string(1, '\0'));
}

}  // namespace

Dos::Dos(Board& board)
    : arena(board.memory),
      board_(board),
      memory_(board.memory),
      console_(board.get<Console>()),
      bios_(board.get<SystemBios>()) {
    board.firmware.serve_interrupt(0x21, [this](Call& call) { return serve(call); });
    // Ctrl-Break ends the program with exit code 0, unless the program has put its own handler in
    // the vector.
    board.firmware.serve_interrupt(0x23, [this](Call& call) {
        call.al = 0;
        terminate(call);
        return true;
    });
    board.firmware.serve_interrupt(0x24, [this](Call& call) {
        const char* what =
            call.di == write_protect_error ? "Write protect error writing" : "Not ready reading";
        // The answer's number picks its letter: retry = 1 gives R, abort = 2 gives A, fail = 3
        // gives F.
        const char answer = "IRAF"[static_cast<int>(critical_error_answer)];
        console_.print(format("\r\n%s drive %c\r\nAbort, Retry, Fail?%c\r\n", what, 'A' + call.al, answer));
        call.al = static_cast<uint8_t>(critical_error_answer);
        return true;
    });
    // Stopping the board here is what lets run_from return to run after a program has ended.
    back_in_interpreter_ = board.firmware.add_far_routine([this](Call&) { board_.stop(); });
    after_critical_error_ =
        board.firmware.add_stub({}, [this](Call& call) { answer_critical_error(call); }, {});
    // This has to come before add_root_interpreter, because fill_psp copies the vector into the
    // interpreter's prefix.
    memory_.write32(process_vectors, back_in_interpreter_.packed());

    // The word just before the list of lists names the first memory control block. In the NUL
    // header, the link FFFFFFFFh ends the driver chain, 8004h marks the NUL character device, and
    // the name fills eight characters.
    const uint32_t nul_device = list_of_lists.linear() + 0x22;
    memory_.write16(list_of_lists.linear() - 2, Arena::first_block);
    memory_.write32(nul_device, 0xFFFFFFFF);
    memory_.write16(nul_device + 4, 0x8004);
    memory_.write_text(nul_device + 10, "NUL     ");
    arena.allocate(0x400, dos_owner);  // where drivers live
    add_root_interpreter();
}

void Dos::add_root_interpreter() {
    // The block is 4096 bytes long. It holds the prefix, the place interrupt 2Eh points to at
    // offset 0100h, and the stack that terminate sets at 0800h.
    root_psp_ = arena.allocate(0x100, Arena::owned_by_itself);
    const uint16_t environment = arena.allocate(environment_paragraphs, root_psp_);
    fill_psp(root_psp_, environment, root_psp_, "");
    // The zeros make an empty environment. set_variable first reads what is there, and would take
    // leftover bytes for variables.
    memory_.write_bytes(environment * 16, std::vector<uint8_t>(environment_paragraphs * 16));
    memory_.write32(0x2E * 4, FarAddress{root_psp_, 0x0100}.packed());
    set_variable("COMSPEC", "C:\\COMMAND.COM");
    set_variable("PATH", "C:\\");
}

uint16_t Dos::root_environment() const { return memory_.read16(root_psp_ * 16 + psp_environment); }

std::vector<std::string> Dos::variables() const {
    std::vector<std::string> variables;
    // An empty string ends the walk. Each step passes the text and its zero.
    for (uint32_t at = root_environment() * 16; memory_.read8(at) != 0; at += variables.back().size() + 1) {
        variables.push_back(memory_.read_text(at));
    }
    return variables;
}

std::optional<std::string> Dos::variable(const std::string& name) const {
    for (const std::string& entry : variables()) {
        // With the equals sign in the comparison, PATH does not match PATHEXT=...
        if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
    }
    return {};
}

// An empty value removes the variable, and a changed one moves to the end. The size check comes
// before the write, so a block that does not fit leaves the old environment as it was.
void Dos::set_variable(const std::string& name, const std::string& value) {
    std::vector<std::string> entries = variables();
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(name + "="); });
    if (!value.empty()) entries.push_back(name + "=" + value);
    const std::string block = environment_block(entries);
    if (block.size() > arena.size_of(root_environment()) * 16u) throw RunError("out of environment space");
    memory_.write_text(root_environment() * 16, block.substr(0, block.size() - 1));
}

uint16_t Dos::copy_environment(const std::string& program_path) {
    // After the variables come the word 1 and the program's full path, where a program looks for
    // its own name.
    const std::string block = environment_block(variables()) + '\1' + '\0' + program_path;
    // The division plus one leaves at least a byte for the zero after the path: 31 characters get
    // two paragraphs, 32 get three. The program has no segment yet, so run changes the owner
    // later.
    const uint16_t segment = arena.allocate(block.size() / 16 + 1, dos_owner);
    memory_.write_text(segment * 16, block);
    return segment;
}

// The block at psp must already be allocated, since its size gives the end of the program's
// memory. Vectors 22h to 24h are saved as they stand now, and terminate puts them back from here.
void Dos::fill_psp(uint16_t psp, uint16_t environment, uint16_t parent, const std::string& arguments) {
    const uint32_t base = psp * 16;
    const std::string tail = arguments.empty() ? "" : " " + arguments;
    // 126 characters with the length byte before them and the carriage return after them exactly
    // fill the prefix's upper 128 bytes.
    if (tail.size() > longest_command_tail) throw RunError("the command line is too long for DOS");
    memory_.write_bytes(base, std::vector<uint8_t>(psp_paragraphs * 16));
    // The bytes CDh 20h, the instruction INT 20h.
    memory_.write16(base, 0x20CD);
    memory_.write16(base + psp_memory_end, psp + arena.size_of(psp));
    memory_.write_bytes(base + psp_saved_vectors, memory_.read_bytes(process_vectors, process_vector_bytes));
    memory_.write16(base + psp_parent, parent);
    memory_.write16(base + psp_environment, environment);
    // The length leaves out the carriage return: the argument X is stored as 02h, a space, X, 0Dh.
    memory_.write_text(base + psp_command_tail, char(tail.size()) + tail);
    memory_.write8(base + psp_command_tail + 1 + tail.size(), '\r');
}

void Dos::load_image(const std::vector<uint8_t>& file, uint16_t segment) {
    const auto image = image_of(file);
    memory_.write_bytes(segment * 16, image);
    // An overlay may land on code that has already run, so the board is told which bytes are new.
    board_.code_changed(segment * 16, image.size());
}

uint8_t Dos::run(const std::filesystem::path& program, const std::string& arguments) try {
    const std::vector<uint8_t> file = read_host_file(program);
    if (!is_mz(file)) throw RunError(program.string() + " is not a DOS program");
    std::string name = program.filename();
    std::ranges::transform(name, name.begin(), toupper);

    const uint16_t environment = copy_environment("C:\\" + name);
    // The emulator is many times slower at writing to a page that holds code, so a spare page keeps the
    // library, which is loaded next, away from the program's stack.
    const size_t paragraphs =
        psp_paragraphs + (image_of(file).size() + 15) / 16 + mz(file, mz_least_extra) + page_paragraphs;
    psp_ = arena.allocate(paragraphs, Arena::owned_by_itself);
    // terminate frees by owner, so this makes the environment go together with its program.
    arena.set_owner(environment, psp_);
    fill_psp(psp_, environment, root_psp_, arguments);
    const uint16_t image = psp_ + psp_paragraphs;
    load_image(file, image);

    Registers start;
    // The header gives CS and SS relative to the image, which starts right behind the prefix.
    start.cs = image + mz(file, mz_cs);
    start.ip = mz(file, mz_ip);
    start.ss = image + mz(file, mz_ss);
    start.esp = 0x5A5A0000 | mz(file, mz_sp);  // DOS promises nothing about the upper half
    start.ds = start.es = psp_;
    start.eflags |= Registers::interrupt_flag;
    // The guard lies just under the lowest byte the stack may use. It is filled before the start
    // and compared after the end, so an overrun shows up once the program has finished.
    const uint32_t guard = start.ss * 16 + start.sp - settings::stack_bytes - settings::stack_guard_bytes;
    memory_.write_bytes(guard, std::vector<uint8_t>(settings::stack_guard_bytes, stack_guard_byte));

    console_.begin_run();
    disk_calls_ = 0;
    power_went_ = false;
    // Returns when something stops the board: the interpreter's terminate routine, or a power cut.
    board_.run_from(start);
    if (power_went_) return 0;  // nothing ran to its end, and the board is lost
    check_stack_guard(guard);
    return exit_code_;
} catch (DosError error) {
    throw RunError(format("cannot load the program: DOS error %d", static_cast<int>(error)));
}

void Dos::check_stack_guard(uint32_t guard) {
    for (const uint8_t byte : memory_.read_bytes(guard, settings::stack_guard_bytes)) {
        if (byte != stack_guard_byte) throw RunError("the stack passed its limit");
    }
}

// Goes on at the program's terminate address, on the interpreter's stack.
void Dos::terminate(Call& call) {
    exit_code_ = call.al;
    files.close_all();
    try {
        // The program's block, its environment and what it got from function 48h carry its prefix
        // as owner, unless it has changed that.
        arena.free_all_of(psp_);
    } catch (DosError) {
        throw RunError("the program has damaged DOS's memory control blocks");
    }
    // The address comes from the prefix and not from vector 22h, so a program can put a routine of
    // its own there to run after its end.
    const uint32_t saved_vectors = psp_ * 16 + psp_saved_vectors;
    const auto next = FarAddress::from_packed(memory_.read32(saved_vectors));
    memory_.write_bytes(process_vectors, memory_.read_bytes(saved_vectors, process_vector_bytes));
    // A terminate address that the program changed would otherwise stay in the vector, and the
    // next program's prefix would inherit it.
    memory_.write32(process_vectors, back_in_interpreter_.packed());
    psp_ = root_psp_;
    call.cs = next.segment;
    call.eip = next.offset;
    call.ss = root_psp_;
    call.esp = 0x0800;
}

// Calls interrupt 23h in the place of the function, which starts over if the handler returns.
bool Dos::take_ctrl_break(Call& call) {
    if (!console_.take_ctrl_break()) return false;
    console_.print("^C\r\n");
    // Flags, CS and IP go on the stack in the order an interrupt pushes them, so the handler's
    // IRET finds them. IP is already past the two-byte INT: for a call at 0100h it is 0102h, and
    // the frame gets 0100h.
    for (const uint16_t word : {uint16_t(call.eflags), call.cs, uint16_t(call.ip - 2)}) {
        call.sp -= 2;
        memory_.write16(call.ss * 16 + call.sp, word);
    }
    const auto handler = FarAddress::from_packed(memory_.read32(0x23 * 4));
    call.cs = handler.segment;
    call.eip = handler.offset;
    // The registers now lead to the handler, so the caller has to return without putting a result
    // in them.
    return true;
}

// Calls interrupt 24h in the place of the function; its answer comes to answer_critical_error.
bool Dos::take_critical_error(Call& call) {
    if (on_file_call) on_file_call(call);
    const bool writing = writes_to_disk(call);
    uint16_t error;
    if (drive_not_ready) {
        // Cleared at once, so a retry gets through. Write protection stays, and a retried write
        // meets it again.
        drive_not_ready = false;
        error = drive_not_ready_error;
    } else if (files.write_protected && writing) {
        error = write_protect_error;
    } else {
        return false;
    }
    // Taken before the pushes and the handler's arguments change the registers, so that the answer
    // can restore them, stack pointer included.
    critical_call_ = call;
    for (const uint16_t word :
         {uint16_t(call.eflags), after_critical_error_.segment, after_critical_error_.offset}) {
        call.sp -= 2;
        memory_.write16(call.ss * 16 + call.sp, word);
    }
    // AH becomes 1Fh for a write and 1Eh for other calls.
    call.ah = (writing ? critical_write : 0) | critical_data_area | critical_fail_or_retry;
    call.al = drive_c;
    call.di = error;
    const auto handler = FarAddress::from_packed(memory_.read32(0x24 * 4));
    // A real DOS calls the handler on a stack of its own, with little room.
    board_.running_processor().watch_interrupted_stack(after_critical_error_.linear(), call.ss, call.sp + 6,
                                                       call.sp, 0x24, handler.packed());
    call.cs = handler.segment;
    call.eip = handler.offset;
    return true;
}

void Dos::answer_critical_error(Call& call) {
    // The answer has to be read first, because the next line overwrites AL with the value from the
    // interrupted call.
    const auto answer = static_cast<CriticalErrorAnswer>(call.al);
    static_cast<Registers&>(call) = critical_call_;
    if (answer == CriticalErrorAnswer::retry) {
        // The retried call comes through serve again, so on_file_call sees it again and a pending
        // power cut counts it as a further disk call.
        call.ip -= trap_bytes;  // the function starts over
    } else if (answer == CriticalErrorAnswer::abort) {
        // AL still holds the function's argument, which terminate would take for the exit code.
        call.al = 0;
        terminate(call);
    } else {
        call.ax = failed_on_critical_error;
        call.set_carry(true);
    }
}

void Dos::record_state(MachineState& state) const {
    // largest_free is not const, so this const method asks a copy, which refers to the same
    // memory.
    state["free DOS memory"] = Arena(arena).largest_free();
    state["DOS break checking"] = break_checking;
    // A program that took the interpreter's prefix for its own would hook what outlives it.
    const uint32_t saved_vectors = root_psp_ * 16 + psp_saved_vectors;
    state["interpreter's terminate address"] = memory_.read32(saved_vectors);
    state["interpreter's Ctrl-Break vector"] = memory_.read32(saved_vectors + 4);
    state["interpreter's critical-error vector"] = memory_.read32(saved_vectors + 8);
}

}  // namespace sim

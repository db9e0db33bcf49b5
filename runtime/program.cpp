#include "runtime/program.h"

#include <stddef.h>

#include "runtime/dos.h"
#include "runtime/text.h"
#include "runtime/tick_gate.h"

extern "C" char bss_start[], bss_end[];

namespace {

// A length byte, then up to 127 characters.
constexpr uint16_t psp_command_tail = 0x80;
constexpr size_t command_tail_size = 128;
constexpr size_t environment_limit = 0x8000;

uint16_t prefix_segment;
char program_path[80];
char command_tail[command_tail_size];
const char* arguments[1 + command_tail_size / 2];
size_t argument_count;

constexpr uint8_t ctrl_break_vector = 0x23;

void (*exit_handlers[8])();
size_t exit_handler_count;
bool exit_handler_running;
void (*dos_termination_handler)();

FarPtr parent_terminate_address;
FarPtr next_terminate_address;  // the parent's, or a hook that was made after ours
bool termination_done;
void* back_to_termination[5];  // for __builtin_longjmp
bool terminated;
bool exiting;
uint8_t exit_status;

ENTRY_STACK uint8_t late_break_stack[256];

FarPtr first_variable() { return {far_read_word({prefix_segment, psp_environment}), 0}; }

bool is_variable(FarPtr entry) { return entry.offset < environment_limit && far_read_byte(entry) != 0; }

FarPtr next_variable(FarPtr entry) {
    while (is_variable(entry)) entry += 1;
    return entry + 1;
}

// Behind the variables DOS puts an empty entry, a count word and the program's path.
void read_program_path() {
    FarPtr entry = first_variable();
    while (is_variable(entry)) entry = next_variable(entry);
    if (entry.offset == 0) entry += 1;  // an empty environment still ends in two zero bytes
    far_copy_text(to_far(program_path), entry + 3, sizeof program_path);
    arguments[argument_count++] = program_path;
}

void split_command_tail() {
    const FarPtr tail(prefix_segment, psp_command_tail);
    const size_t length = far_read_byte(tail) % command_tail_size;
    char* out = command_tail;
    bool in_word = false;
    bool quoted = false;
    for (size_t i = 1; i <= length; ++i) {
        const char character = far_read_byte(tail + i);
        if (is_blank(character) && !quoted) {
            if (in_word) *out++ = '\0';
            in_word = false;
            continue;
        }
        if (!in_word) arguments[argument_count++] = out;
        in_word = true;
        if (character == '"') {
            quoted = !quoted;
        } else {
            *out++ = character;
        }
    }
}

// A handler stays on the list until it has finished, so that an end which cuts it short runs it again.
void run_exit_handlers() {
    while (exit_handler_count > 0) {
        exit_handler_running = true;
        exit_handlers[exit_handler_count - 1]();
        exit_handler_running = false;
        --exit_handler_count;
    }
    put_back_vectors();
}

// DOS goes here at every end of the program, also at one that passes exit_program by. It has given Ctrl-Break
// back to the parent by now, whose handler must not end the parent while we finish.
FarPtr on_termination(FarPtr) {
    if (termination_done) return parent_terminate_address;  // back from a hook made after ours
    const FarPtr parent_break = far_read_pointer({0, ctrl_break_vector * sizeof(FarPtr)});
    write_vector(ctrl_break_vector, end_of_interrupt());
    terminated = true;
    // A clean-up that ends with exit_program comes back here.
    if (__builtin_setjmp(back_to_termination) == 0) {
        if (!exiting) {
            exiting = true;
            if (dos_termination_handler != nullptr) dos_termination_handler();
        }
    }
    run_exit_handlers();
    write_vector(ctrl_break_vector, parent_break);
    termination_done = true;
    return next_terminate_address;
}

FarPtr termination_slot() { return {prefix_segment, psp_terminate_address}; }

void watch_termination() {
    parent_terminate_address = far_read_pointer(termination_slot());
    next_terminate_address = parent_terminate_address;
    far_write_dword(termination_slot(), far_entry<on_termination, ending_stack>().packed());
}

[[noreturn]] FarPtr on_ctrl_break(FarPtr) { exit_program(ctrl_break_exit_code); }

// While exiting, Ctrl-Break only changes the exit code. DOS then starts the interrupted function over; when
// that is the termination itself, it takes the new code along.
FarPtr on_late_ctrl_break(FarPtr entry_frame) {
    exit_status = ctrl_break_exit_code;
    const FarPtr eax = entry_frame + offsetof(EntryFrame, eax);
    if ((far_read_word(eax) & 0xFF00) == dos_terminate) far_write_byte(eax, ctrl_break_exit_code);
    return end_of_interrupt();
}

}  // namespace

ENTRY_STACK uint8_t ending_stack[3072];

// The terminate address and Ctrl-Break are taken over before anything else, so that every hook that follows
// is put back at whatever end the program meets.
extern "C" [[noreturn]] void run_program(uint16_t prefix) {
    clear_variables();
    prefix_segment = prefix;
    watch_termination();
    write_vector(ctrl_break_vector, far_entry<on_ctrl_break, ending_stack>());
    read_program_path();
    split_command_tail();
    watch_tick();  // the first look, so that the first wait can already tell whether the tick moved
    exit_program(main());
}

std::span<const char* const> program_arguments() { return {arguments, argument_count}; }

uint16_t program_prefix() { return prefix_segment; }

FarPtr find_environment(const char* name) {
    const size_t length = strlen(name);
    for (FarPtr entry = first_variable(); is_variable(entry); entry = next_variable(entry)) {
        size_t same = 0;
        while (same < length && to_upper(far_read_byte(entry + same)) == to_upper(name[same])) ++same;
        if (same == length && far_read_byte(entry + length) == '=') return entry + (length + 1);
    }
    return {};
}

bool get_environment(const char* name, std::span<char> value) {
    const FarPtr found = find_environment(name);
    return found && far_copy_text(to_far(value.data()), found, value.size());
}

void at_exit(void (*handler)()) {
    for (size_t i = 0; i < exit_handler_count; ++i) {
        if (exit_handlers[i] == handler) return;
    }
    if (exit_handler_count < std::size(exit_handlers)) exit_handlers[exit_handler_count++] = handler;
}

void at_dos_termination(void (*handler)()) { dos_termination_handler = handler; }

bool ended_by_dos() { return terminated; }

void keep_termination_first() {
    const FarPtr ours = far_entry<on_termination, ending_stack>();
    const FarPtr current = far_read_pointer(termination_slot());
    if (current.packed() == ours.packed()) return;
    next_terminate_address = current;
    far_write_dword(termination_slot(), ours.packed());
}

void exit_program(uint8_t exit_code) {
    // A handler that exits has done what it could; it is not run again.
    if (exit_handler_running) {
        exit_handler_running = false;
        --exit_handler_count;
    }
    // The process is gone, and termination now would end the parent.
    if (terminated) __builtin_longjmp(back_to_termination, 1);
    // An exit under way keeps its code, unless that was a pass.
    if (!exiting || exit_status == 0) exit_status = exit_code;
    exiting = true;
    write_vector(ctrl_break_vector, far_entry<on_late_ctrl_break, late_break_stack>());
    run_exit_handlers();
    Registers registers(dos_terminate | exit_status);
    call_dos(registers);
    __builtin_unreachable();
}

void clear_variables() { memset(bss_start, 0, near_offset(bss_end) - near_offset(bss_start)); }

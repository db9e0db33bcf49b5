#include "runtime/program.h"

#include "runtime/dos.h"
#include "runtime/text.h"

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

void (*exit_handlers[8])();
size_t exit_handler_count;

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

}  // namespace

extern "C" [[noreturn]] void run_program(uint16_t prefix) {
    clear_variables();
    prefix_segment = prefix;
    read_program_path();
    split_command_tail();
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

void exit_program(uint8_t exit_code) {
    while (exit_handler_count > 0) exit_handlers[--exit_handler_count]();
    Registers registers(dos_terminate | exit_code);
    call_dos(registers);
    __builtin_unreachable();
}

void clear_variables() { memset(bss_start, 0, near_offset(bss_end) - near_offset(bss_start)); }

/*
 * Finds the command interpreter by COMSPEC or else by search_path, and has DOS execute it with the
 * command behind /C.
 */
#include "runtime/command.h"

#include "runtime/dos.h"
#include "runtime/file.h"
#include "runtime/program.h"
#include "runtime/text.h"

namespace {

constexpr uint16_t psp_first_fcb = 0x5C;
constexpr uint16_t psp_second_fcb = 0x6C;

struct ExecParameters {
    uint16_t environment;  // 0: a copy of ours
    FarPtr command_tail;
    FarPtr first_fcb;
    FarPtr second_fcb;
};

struct CommandTail {
    uint8_t length;
    char text[128];
};

}  // namespace

bool run_command(const char* command) {
    char interpreter[path_size];
    if (!get_environment("COMSPEC", interpreter) && !search_path("COMMAND.COM", interpreter)) return false;
    CommandTail tail;
    if (!format_text(tail.text, " /C %s\r", command)) return false;
    // DOS's count leaves out the closing carriage return: for DIR the text has 8 characters and
    // the length is 7.
    tail.length = strlen(tail.text) - 1;

    const ExecParameters parameters = {
        0, to_far(&tail), {program_prefix(), psp_first_fcb}, {program_prefix(), psp_second_fcb}};
    Registers registers(dos_execute);
    // DOS wants DS:DX and ES:BX; Registers starts both segments as the data segment, so offsets
    // are enough.
    registers.dx = near_offset(interpreter);
    registers.bx = near_offset(&parameters);
    return call_dos(registers);
}

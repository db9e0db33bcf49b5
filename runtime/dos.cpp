#include "runtime/dos.h"

namespace {

constexpr uint8_t dos_interrupt = 0x21;

}  // namespace

uint16_t dos_error;

const char* dos_error_text() {
    switch (dos_error) {
        case dos_file_not_found:
        case dos_path_not_found: return "No such file or directory";
        case dos_too_many_open_files: return "Too many open files";
        case dos_access_denied: return "Permission denied";
        default: return "Input/output error";
    }
}

bool call_dos(Registers& registers) {
    call_interrupt(dos_interrupt, registers);
    if (registers.carry()) dos_error = registers.ax;
    return !registers.carry();
}

FarPtr get_vector(uint8_t number) {
    Registers registers(dos_get_vector | number);
    call_dos(registers);
    return {registers.es, registers.bx};
}

void set_vector(uint8_t number, FarPtr handler) {
    Registers registers(dos_set_vector | number);
    registers.ds = handler.segment;
    registers.dx = handler.offset;
    call_dos(registers);
}

void VectorHook::hook(uint8_t number, FarPtr handler) {
    if (!hooked_) previous_ = get_vector(number);
    number_ = number;
    hooked_ = true;
    set_vector(number, handler);
}

void VectorHook::unhook() {
    if (!hooked_) return;
    set_vector(number_, previous_);
    hooked_ = false;
}

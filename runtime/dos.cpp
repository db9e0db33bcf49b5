/*
 * Carries calls to interrupt 21h and keeps track of the interrupt vectors that the program has
 * taken over. Hooked VectorHooks form a list that starts at latest_hook; undoing them from that
 * end lets a vector hooked by two of them finish with its oldest handler.
 */
#include "runtime/dos.h"

#include "runtime/file.h"
#include "runtime/ports.h"

namespace {

constexpr uint8_t dos_interrupt = 0x21;

VectorHook* latest_hook;  // each hooked one leads to the one hooked before it

FarPtr vector_slot(uint8_t number) { return {0, static_cast<uint16_t>(number * sizeof(FarPtr))}; }

}  // namespace

uint16_t dos_error;

const char* dos_error_text() {
    switch (dos_error) {
        case dos_file_not_found:
        case dos_path_not_found: return "No such file or directory";
        case dos_too_many_open_files: return "Too many open files";
        case dos_access_denied: return "Permission denied";
        case dos_write_protected: return "Read-only file system";
        case dos_disk_full: return "No space left on device";
        case dos_file_exists: return "File exists";
        default: return "Input/output error";
    }
}

bool call_dos(Registers& registers) {
    call_interrupt(dos_interrupt, registers);
    // A call that succeeds leaves the code of an earlier failure standing, so dos_error means
    // something only after a false result.
    if (registers.carry()) dos_error = registers.ax;
    return !registers.carry();
}

FarPtr get_vector(uint8_t number) {
    // The function sits in AH and the vector's number in AL: for 24h, AX becomes 3524h.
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

void write_vector(uint8_t number, FarPtr handler) {
    const InterruptsOff interrupts_off;
    far_write_dword(vector_slot(number), handler.packed());
}

// The record comes before the change: an end of the program in the middle of the DOS call then puts back
// what is there anyway.
void VectorHook::hook(uint8_t number, FarPtr handler) {
    if (!hooked_) {
        previous_ = get_vector(number);
        number_ = number;
        older_ = latest_hook;
        latest_hook = this;
        hooked_ = true;
    }
    // A second hook replaces the handler on the vector recorded first.
    handler_ = handler;
    set_vector(number_, handler);
}

void VectorHook::unhook() {
    if (!hooked_) return;
    const uint32_t now = far_read_dword(vector_slot(number_));
    // The previous handler can be there already, when the program ended after the record was made
    // but before DOS changed the vector. That is no foreign hook, so nothing is printed.
    if (now != handler_.packed() && now != previous_.packed()) {
        File::standard_error().print(
            "Interrupt %02Xh was hooked over: its handler from before is put back.\r\n", number_);
    }
    write_vector(number_, previous_);
    hooked_ = false;
    // The walk holds the address of the pointer that leads to each hook, so the head and a later
    // one come off the list alike, and hooks may be undone in any order.
    for (VectorHook** link = &latest_hook; *link != nullptr; link = &(*link)->older_) {
        if (*link == this) {
            *link = older_;
            break;
        }
    }
}

void put_back_vectors() {
    while (latest_hook != nullptr) latest_hook->unhook();
}

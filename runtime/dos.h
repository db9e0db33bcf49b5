// Calling DOS, and its interrupt-vector services.
#pragma once

#include "runtime/far_call.h"

// Values of AX.
enum DosFunction : uint16_t {
    dos_check_input = 0x0B00,
    dos_get_current_drive = 0x1900,
    dos_set_transfer_area = 0x1A00,
    dos_set_vector = 0x2500,
    dos_get_date = 0x2A00,
    dos_set_date = 0x2B00,
    dos_get_time = 0x2C00,
    dos_set_time = 0x2D00,
    dos_get_break_checking = 0x3300,
    dos_set_break_checking = 0x3301,
    dos_get_vector = 0x3500,
    dos_get_free_space = 0x3600,
    dos_create = 0x3C00,
    dos_open = 0x3D00,
    dos_close = 0x3E00,
    dos_read = 0x3F00,
    dos_write = 0x4000,
    dos_delete = 0x4100,
    dos_seek = 0x4200,
    dos_get_attributes = 0x4300,
    dos_set_attributes = 0x4301,
    dos_get_device_info = 0x4400,
    dos_get_current_folder = 0x4700,
    dos_allocate = 0x4800,
    dos_free = 0x4900,
    dos_execute = 0x4B00,
    dos_load_overlay = 0x4B03,
    dos_terminate = 0x4C00,
    dos_find_first = 0x4E00,
    dos_find_next = 0x4F00,
    dos_get_list_of_lists = 0x5200,
    dos_rename = 0x5600,
    dos_create_unique = 0x5A00,
    dos_create_new = 0x5B00,
    dos_get_psp = 0x6200,
    dos_commit = 0x6800,
};

constexpr uint16_t dos_invalid_function = 1;
constexpr uint16_t dos_file_not_found = 2;
constexpr uint16_t dos_path_not_found = 3;
constexpr uint16_t dos_too_many_open_files = 4;
constexpr uint16_t dos_access_denied = 5;
constexpr uint16_t dos_no_more_files = 0x12;
constexpr uint16_t dos_write_protected = 0x13;
constexpr uint16_t dos_disk_full = 0x27;
constexpr uint16_t dos_file_exists = 0x50;
constexpr uint16_t dos_failed_on_critical_error = 0x53;  // the critical error was answered Fail

// The error code of the last call_dos that failed.
extern uint16_t dos_error;
const char* dos_error_text();

// Interrupt 21h; false when it set the carry flag.
bool call_dos(Registers& registers);

FarPtr get_vector(uint8_t number);
void set_vector(uint8_t number, FarPtr handler);

// Writes the vector table itself with interrupts off: no Ctrl-Break or interrupt can fall in between.
void write_vector(uint8_t number, FarPtr handler);

// A vector that a program takes over for a while. Keep it in a global, where `cleanup` finds it. Every hook
// is recorded until it is undone, so that any end of the program can put it back.
class VectorHook {
public:
    // Hooking twice keeps the first previous handler; unhooking what is not hooked does nothing. When other
    // code has hooked the vector since and not given it back, unhooking says so on standard error and puts
    // the previous handler back all the same: ours goes away with the program.
    void hook(uint8_t number, FarPtr handler);
    void unhook();
    bool hooked() const { return hooked_; }
    FarPtr previous() const { return previous_; }

private:
    friend void put_back_vectors();

    FarPtr previous_;
    FarPtr handler_;
    VectorHook* older_ = nullptr;
    uint8_t number_ = 0;
    bool hooked_ = false;
};

// Unhooks every VectorHook that is still hooked, the latest first. Calls no DOS.
void put_back_vectors();

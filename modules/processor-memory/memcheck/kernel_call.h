// Running a pattern kernel over physical memory, and the log in which it leaves its mismatches.
#pragma once

#include "common/kolmu_services.h"

// Entry points in kernels.S; only run_kernel can run them.
extern "C" {
// Each dword gets 13 patterns, each read back at once.
extern const char kernel_fixed_patterns[];
// Each dword gets its own address.
extern const char kernel_address_in_address[];
// Each dword gets the complement of its address; the halves of each qword are visited in opposite directions.
extern const char kernel_inverted_address[];
// 32 passes of a one that moves up from dword to dword.
extern const char kernel_walking_ones[];
// `count` copies of the random words at `data`. Three in four are unaligned and overhang by up to 3 bytes.
extern const char kernel_random_copy[];
// Words chained out of the BIOS area by each of the `count` RomWalks at `data`, then their complements.
extern const char kernel_rom_xor[];
// A march of all zeros and all ones.
extern const char kernel_march[];
// A march of six elements, each in sub-passes of `count` dwords that lie `step` bytes apart.
extern const char kernel_march_interleaved[];
// A walking one and a walking zero over 64 data lines, on a qword in every `step` bytes.
extern const char kernel_data_lines[];
}

struct Pattern {
    const char* kernel;
    uint32_t data = 0;
    uint32_t count = 0;
    uint32_t step = 0;
};

struct RomWalk {
    uint16_t offset;
    uint16_t step;
};

// Bytes that are kept elsewhere while the kernel runs.
struct SaveCopy {
    uint32_t source;
    uint32_t destination;
    uint32_t length;
};

struct KernelCall {
    Pattern pattern;
    uint32_t start;
    uint32_t size;
    SaveCopy saves[2];
    // For a start below 1 MiB: 64 KiB of extended memory in which the kernel runs meanwhile.
    uint32_t relocation_address = 0;
};

// The save of a chunk into a buffer that may overlap it. What the two have in common is not worth keeping.
SaveCopy preserve_copy_overlap(uint32_t source, uint32_t destination, uint32_t length);

// Saves, tests and restores, with interrupts and the NMI off. Mismatches are only logged.
void run_kernel(const KernelCall& call);

// The same, and reports a parity error that came up meanwhile.
TestResult run_kernel_checking_parity(const KernelCall& call);

constexpr uint16_t error_log_capacity = 100;

uint16_t logged_errors();
void clear_error_log();

// Reports every entry of the log; fails when there is one.
TestResult report_kernel_errors();

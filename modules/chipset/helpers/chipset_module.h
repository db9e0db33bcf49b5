// The frame that hbcheck, hbcheck2, mccheck and brgcheck share: error blocks, start-up and main loop.
#pragma once

#include "common/module.h"

// Some title lines end in a blank, and the programs that read our logs know which.
enum class Title : uint8_t { plain, padded };

// A failure's error number and the format of its detail lines.
struct ErrorBlock {
    uint16_t number;
    Title title;
    const char* lines;

    constexpr ErrorBlock numbered(uint16_t other_number) const { return {other_number, title, lines}; }
};

// What a failing PCI BIOS call does besides failing the test.
enum class PciFailures : uint8_t { fatal_after_self_sense, reported_after_self_sense, always_reported };

struct ChipsetModule {
    uint16_t module_number;
    const char* chip_name;
    PciFailures pci_failures;
    // The shared tests' errors that each program numbers in its own way.
    uint16_t wrong_default_error;
    uint16_t revision_conflict_error;
    uint16_t revision_refused_error;
};

// Each program defines this.
extern const ChipsetModule chipset_module;

// Prints the error block, also during self-sense, and tells the library. Always returns test_failed.
TestResult chip_report_error(ErrorBlock block, ...);

// The same without telling the library.
void chip_print_error(ErrorBlock block, ...);

// Binds the library, reads the title and the verbose switch, and asks for the first `test_number`.
void start_chipset_module(Cleanup cleanup);

// Notes the cache's state and opens the way to extended memory. Every exit puts cache and A20 gate back.
void prepare_memory_tests();

// Runs the tests from `test_number` on; a PCI BIOS failure fails the test it falls in. Gives the last result.
uint8_t run_chipset_tests(std::span<const Test> tests);

// Reports the running test as failed, puts the registers back and exits with 0FFh.
[[noreturn]] void fail_and_exit();

// The part of `cleanup` that all four programs have.
void chipset_cleanup(uint16_t status);

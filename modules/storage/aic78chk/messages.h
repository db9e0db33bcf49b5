// aic78chk's error blocks.
#pragma once

#include "common/module.h"

// A when_verbose block that is not printed is not told to the library either; the caller still
// gets test_failed.
enum class Shown : uint8_t { when_verbose, always };

// Which test an error block is put down to.
enum class Blame : uint8_t {
    self_sense,    // test 0, in the code and to the library
    library_only,  // test 0 in the code, the running test to the library
    running_test,
};

// Both texts are printf formats. `lines` gets the arguments that follow the Failure in the call of
// report, and the compiler does not match them with it, so a change of format needs a look at the
// callers. An entry that gives neither blame nor showing belongs to self-sense and is seen only
// when verbose.
struct Failure {
    const char* number;  // the code's last three digits
    const char* title;   // every %s is the module's title
    const char* lines;
    Blame blame = Blame::self_sense;
    Shown shown = Shown::when_verbose;
};

// Prints the block, if it is to be shown, and tells the library. Always returns test_failed.
TestResult report(const Failure& failure, ...);

// Self-sense clears this: it searches for adapters that need not be there.
extern bool find_errors_shown;

namespace failure {

inline constexpr char error_title[] = "*** ERROR %s\n";
inline constexpr char plain_title[] = "%s \n";
inline constexpr char missing_key_line[] = "Did not find %s in cfg FILE \n";

// With an empty title the block starts directly with its lines.
inline constexpr Failure no_pci_bios = {"001", "", "PCI BIOS DETECTION * DID NOT DETECT PCI BIOS\n"};
// The memory tests report this too, when a sequencer does not stop. It counts as test 0 even then.
inline constexpr Failure initialisation = {"002", "", "During Controller Initialization * \n",
                                           Blame::self_sense, Shown::always};
// Asking for test 9 gives the code 06800003, while the library is told 9.
inline constexpr Failure invalid_test = {"003", "ERROR %s", "  Invalid Test Number = %x\n",
                                         Blame::library_only, Shown::always};
// The numbers 004 to 007 belong to the blocks of report_pci_failure.
inline constexpr Failure bad_device_count = {"008", error_title,
                                             "Did not find the number of 78XX devices or label\n"};
inline constexpr Failure no_vendor_key = {"009", error_title, missing_key_line};
// Takes one argument, the ID that was found; the expected one is part of the text.
inline constexpr Failure wrong_vendor = {"00a", error_title, "ADAPTEC VENDOR ID exp. 0x9004 act. 0x%x \n",
                                         Blame::library_only};
inline constexpr Failure no_device_key = {"00b", error_title, missing_key_line};
inline constexpr Failure wrong_device = {"00c", plain_title, "DID NOT MATCH ADAPTEC DEVICE ID  %x \n"};
inline constexpr Failure no_revision_or_index_key = {"00d", plain_title, "Did not find %s  in pkg FILE \n"};
// Takes four arguments: vendor ID, device ID, then the AH and the carry flag that came back.
inline constexpr Failure device_not_found = {
    "00e", "ERROR %s \n",
    "BIOS indicates the PCI device with VENDOR ID 0x%4.4X DEVICE ID 0x%4.4X\n"
    "INT 0x1A, AH=0xB1, AL=0x02 failed.\n"
    "Expected: AH = 0x00, Carry flag = 0\n"
    "Received: AH = 0x%2.2X, Carry flag = %X\n"};
inline constexpr Failure no_io_base = {"00f", "", "Failed to read PCI Configuration Word 10\n"};
inline constexpr Failure no_memory_base = {"010", plain_title,
                                           "Failed to read PCI Configuration Word 14 \nfor the %x device \n"};
inline constexpr Failure no_irq = {"011", plain_title, "Failed to read PCI Configuration Byte \n",
                                   Blame::library_only};
inline constexpr Failure no_revision = {
    "012", plain_title, "Failed to read PCI Configuration Byte Revision ID 0x08\n", Blame::library_only};
// The expected revision is passed first, then the actual one.
inline constexpr Failure wrong_revision = {"013", plain_title,
                                           "Expected Revision ID  is = %x \nActual Revsion ID is = %x \n",
                                           Blame::library_only, Shown::always};
// Both %s receive the module's title.
inline constexpr Failure no_devices = {"0FF", " %s \n*** ERROR %s\n",
                                       "AUTOSENSE ERROR **** NO DEVICES FOUND \n"};

// Makes the blocks of the memory tests. Unlike the defaults of Failure, they carry the running
// test's number and are shown even when not verbose.
constexpr Failure of_test(const char* number, const char* lines) {
    return {number, error_title, lines, Blame::running_test, Shown::always};
}

// The name is joined to the text by the compiler, so it has to be a string literal. The arguments
// are device, actual, expected and port, in the order in which walk fills its Mismatch; here
// actual comes before expected.
#define WALK_LINES(test) \
    "Compare Error " test " TEST device %x\nActual Data == %x, Expected == %x  at address %x\n"
// Expected comes first here, then actual, page and the byte within the page, as exercise_scb_array
// passes them.
#define SCB_LINES(pattern) "SCB_FIFO Compare Error " pattern "\nExpected = %x Actual %x Page %x Byte %x\n"
// One text for all three patterns: only the error number tells which of them failed.
inline constexpr char fifo_lines[] = "DATA_FIFO Compare Error \nExpected = %x Actual %x \n";

inline constexpr Failure scratch_ones = of_test("015", WALK_LINES("SCRATCH RAM ONES"));
inline constexpr Failure scratch_zeros = of_test("016", WALK_LINES("SCRATCH RAM ZEROS"));
// The address is the byte's index in the RAM, from 0 to 1023, not a port.
inline constexpr Failure sequencer_ram =
    of_test("018", "SEQUENCER RAM FAILURE at Address %x \nexpected = %x  actual = %x \n");
inline constexpr Failure accumulator_ones = of_test("019", WALK_LINES("ACCUM REGISTERS ONES"));
inline constexpr Failure accumulator_zeros = of_test("01a", WALK_LINES("ACCUM REGISTERS ZEROS"));
inline constexpr Failure fifo_counting = of_test("01b", fifo_lines);
inline constexpr Failure fifo_aa55 = of_test("01c", fifo_lines);
inline constexpr Failure fifo_ff00 = of_test("01d", fifo_lines);
inline constexpr Failure scb_counting = of_test("01e", SCB_LINES("counting"));
inline constexpr Failure scb_aa55 = of_test("01f", SCB_LINES("AA55 pattern "));
inline constexpr Failure scb_ff00 = of_test("020", SCB_LINES("FF00 Pattern"));

#undef WALK_LINES
#undef SCB_LINES

}  // namespace failure

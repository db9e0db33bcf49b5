/*
 * Turns an error number and its values into a block of text: a heading with the module title, a
 * line on the processors for some errors, the text, and a code that contains the test number.
 * report_error returns after that so that a test can go on or fail, while fail_run ends the
 * program. The title, test number and processor indexes are globals read at the moment of
 * printing, so they must be up to date before an error is raised.
 */
#include "modules/processor-memory/mpcheck/messages.h"

#include <algorithm>

#include "modules/processor-memory/mpcheck/mp_table.h"
#include "runtime/format.h"
#include "runtime/program.h"

namespace {

struct Heading {
    // A format with exactly one %s, for the module title.
    const char* title;
    bool names_processors;
};

// Log readers match these blocks character by character, so the stray blanks and small letters stay.
constexpr Heading plain = {"*** ERROR %s\n", false};
constexpr Heading padded = {"*** ERROR %s \n", false};
constexpr Heading indented = {"*** ERROR  %s\n", false};
// Shares the title with the heading above, so the two cannot drift apart; only the added processor
// line differs.
constexpr Heading plain_with_processors = {plain.title, true};
constexpr Heading padded_with_processors = {padded.title, true};

struct ErrorBlock {
    Error error;
    const char* code;  // gets the test number
    Heading heading;
    // Also a format. Its conversions must match, in number, order and type, the values that
    // callers pass after the error. wrong_processor_count, for instance, takes the expected count
    // first and the one found second.
    const char* text;
};

// Shared by three errors, which differ in their code or in whether the processors are named.
constexpr char timeout_text[] = "timeout waiting for target processor \n";
constexpr char no_buffer_text[] =
    "Cannot allocate a buffer in XMS memory of size 0x%lux bytes\nUnable to perform memory/cache testing\n";

// Joins string literals at compile time, so both arguments must be literals. The value format is
// used twice, and the finished text takes three values: address, expected, received. With "%4.4x"
// a word of 0xFF prints as 0x00ff.
#define COMPARE_TEXT(value, instruction)                                                                \
    "Pattern failed to compare at address 0x%lx\nexpected data = 0x" value "\nreceived data = 0x" value \
    "\nThe failing compare was using the instruction " instruction                                      \
    "\nAn output code of 0x99 was sent to port 0x80 on failure for a trigger value\n"

// Each Error that can be raised needs a row, because report uses what the search finds without
// testing for the end. The order of rows is free. The code alone does not identify an error:
// a20_closed and no_mp_table both end in 001, and only the text tells them apart.
constexpr ErrorBlock error_message_table[] = {
    {Error::invalid_test, "03D00000", padded, "Test number out of range\n"},
    {Error::a20_closed, "03D%2.2X001", plain,
     "Error turning on a20 via HIMEM.SYS \nMake sure you are running HIMEM.SYS\n"},
    {Error::no_mp_table, "03D%2.2X001", padded, "NO mps configuration information detected in BIOS\n"},
    {Error::target_timeout, "03D%2.2X001", plain_with_processors, timeout_text},
    {Error::target_timeout_unnamed, "03D%2.2X001", plain, timeout_text},
    {Error::no_interrupt_to_target, "03D%2.2X001", plain_with_processors,
     "IPI from current to target did not occur\n"},
    {Error::target_did_not_send, "03D%2.2X001", plain_with_processors, "target processor did not respond\n"},
    {Error::target_did_not_dump, "03D%2.2X001", padded, "P2 did not wake up\n"},
    {Error::no_interrupt_from_target, "03D%2.2X002", plain_with_processors,
     "target to current IPI did not occur\n"},
    {Error::no_answer_to_board_register, "03D%2.2X002", padded, "target processor did not wake up\n"},
    {Error::dwords_differ, "03D%2.2x004", padded, COMPARE_TEXT("%8.8lx", "CMPSD")},
    {Error::words_differ, "03D%2.2x004", padded, COMPARE_TEXT("%4.4x", "CMPSW")},
    {Error::bytes_differ, "03D%2.2x004", padded, COMPARE_TEXT("%2.2x", "CMPSB")},
    {Error::deaf_to_fixed_interrupt, "03D%2.2X010", plain_with_processors,
     "target would not wake up with a fixed mode interrupt\n"},
    {Error::register_test_timeout, "03D%2.2X010", plain_with_processors, timeout_text},
    {Error::deaf_to_board_register, "03D%2.2X012", plain_with_processors, "target would not wake up\n"},
    {Error::no_free_vector, "03D%2.2X013", plain, "Failed to allocate interrupt vector\n"},
    {Error::current_apic_register, "03D%2.2x014", plain_with_processors,
     "current processor local apic failure\nexp val = %lx rec val %lx \n"},
    {Error::target_apic_register, "03D%2.2X015", padded_with_processors,
     "current processor local apic failed\nexp val = %lx rec val %lx \n"},
    {Error::no_clock_interrupt, "03d%2.2x016", plain,
     "Timer interrupts to current proc via the IO APIC\ndid not occur\n"},
    {Error::no_serializer, "03D%2.2X018", padded, "The base board interrupt serializer is missing\n"},
    {Error::no_target_parameter, "03D%2.2X019", padded, "Read of configuration file failed\n"},
    {Error::target_absent, "03D%2.2X020", padded_with_processors,
     "Requested target processor %x not present on APIC bus\n"},
    {Error::target_not_started, "03D%2.2X021", padded_with_processors,
     "This target processor %x could not be started for testing\n"
     "1) The target would not respond to fixed interrupts using BIOS defaults\n"
     "2) The target would not respond to a init ipi command\n"
     "3) the target would not respond to a startup ipi command\n"},
    {Error::no_count_parameter, "03D%2.2X022", padded,
     "Parameter for number of processors could not be found\n"},
    {Error::wrong_processor_count, "03D%2.2X023", padded,
     "The number of processor found does not equal the number \n"
     "specified in the configuration file. EXP = %x REC = %x\n"},
    {Error::second_io_apic_register, "03D%2.2x024", plain,
     "Register failure in the second IO APIC\nExp value = %8.8lx Rec value = %8.8lx \n"},
    {Error::no_second_io_apic, "03D%2.2x024", plain, "Register failure in the second IO APIC\n"},
    {Error::no_halt_vector, "03D%2.2X025", plain, "Failed to allocate interrupt vector for halt loop\n"},
    {Error::no_xms_driver, "03D%2.2X030", padded,
     "XMS memory allocate attempt failed with an error code of 0x%X\n"
     "Please install a high memory manager like HIMEM.SYS\nUnable to perform memory/cache testing\n"},
    {Error::xms_release_failed, "03D%2.2X032", padded,
     "XMS memory release attempt failed with an error code of 0x%X\n"},
    {Error::xms_too_small, "03D%2.2X033", padded, no_buffer_text},
    {Error::no_room_for_vectors, "03D%2.2X033", padded,
     "Cannot allocate the test vectors in DOS memory\nUnable to perform memory/cache testing\n"},
    {Error::xms_allocation_failed, "03D%2.2X034", padded, no_buffer_text},
    {Error::run_out_of_range, "", indented, "address out of range loc %lx, size %lx\n"},
};

// Takes a va_list so that both variadic functions can share it. They open and close the list
// themselves, and it can be read only once.
void report(Error error, va_list arguments) {
    // The search compares only the error member of each row.
    const ErrorBlock& block = *std::ranges::find(error_message_table, error, &ErrorBlock::error);
    kolmu_print(MSG_ERROR, block.heading.title, module_title);
    if (block.heading.names_processors) print_processors(MSG_ERROR);
    kolmu_print_list(MSG_ERROR, block.text, arguments);
    // In test 12 the code "03D%2.2X001" becomes 03D0C001, as the number is put in as two hex
    // digits. A code without a conversion, such as that of invalid_test, stays as it is.
    kolmu_print(MSG_ERROR, "Standard Error Code = %s\n", ShortText(block.code, test_number).text());
    kolmu_report_error(test_number);
}

}  // namespace

// The result is the same for each error, so that a test can report and fail in one return
// statement.
TestResult report_error(Error error, ...) {
    va_list arguments;
    va_start(arguments, error);
    report(error, arguments);
    va_end(arguments);
    return test_failed;
}

// Does not come back, because end_run leaves the program. find_free_vector relies on this: it has
// no value to return after the call.
void fail_run(Error error, ...) {
    va_list arguments;
    va_start(arguments, error);
    report(error, arguments);
    // Closed before end_run, since nothing after that call is reached.
    va_end(arguments);
    end_run(test_failed);
}

// Reports the result before leaving. take_over_machine calls it directly after the memory manager
// refusal, which prints its own text, so no error block appears then.
void end_run(TestResult result) {
    kolmu_report_result(result, test_number);
    exit_program(result);
}

// The level is the caller's choice: test 1 shows the line as progress, an error block as part of
// the error. Index and APIC ID are printed side by side because they need not be equal, and all
// four are in hex.
void print_processors(MessageLevel level) {
    kolmu_print(level, "Current processor #%x APIC ID #%x Target processor #%x APIC ID #%x\n", current_index,
                current_apic, target_index, target_apic);
}

// The numbers that a module and the test-services library agree on.
#pragma once

#include <stdint.h>

enum class Service : uint16_t {
    report_result = 0x00,
    report_error = 0x01,
    print = 0x02,
    get_seed = 0x03,
    registration = 0x04,
    delay = 0x05,
    set_timeout = 0x06,
    next_test = 0x08,
    get_verbose = 0x0B,
    switch_int = 0x0C,
    switch_long = 0x0D,
    switch_string = 0x0E,
    break_notice = 0x0F,
    read_input = 0x10,
    param_string = 0x13,
    param_long = 0x14,
    param_int = 0x15,
    write_string = 0x16,
    write_long = 0x17,
    write_int = 0x18,
    drop_test = 0x19,
    new_instance = 0x1A,
    drop_test2 = 0x1B,
};

enum MessageLevel : uint8_t {
    MSG_ERROR = 0x04,
    MSG_PROGRESS = 0x07,
    MSG_LOG = 0x08,
    MSG_DETAIL = 0x0B,
    MSG_PROMPT = 0x0E,
};

// The flag of the number services: 0 for addresses, identifiers, masks and checksums; 1 for counts and
// measurements. It only chooses how a record is spelled.
enum class Radix : uint16_t { hex = 0, decimal = 1 };

using TestResult = uint8_t;
constexpr TestResult test_passed = 0x00;
constexpr TestResult test_failed = 0xFF;

// A test number from here up ends the run.
constexpr uint8_t end_of_tests = 127;

// kolmu_switch_string is given no size; a word of the command line always fits this.
constexpr unsigned switch_text_size = 128;

constexpr char selfsense_file[] = "selfsens.cfg";
constexpr char display_file[] = "display.cfg";

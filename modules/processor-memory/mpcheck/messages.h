// The module's error blocks. Several share an error number; messages.cpp has each one's code.
#pragma once

#include "common/module.h"

enum class Error {
    invalid_test,
    a20_closed,
    no_mp_table,
    target_timeout,
    target_timeout_unnamed,
    no_interrupt_to_target,
    target_did_not_send,
    target_did_not_dump,
    no_interrupt_from_target,
    no_answer_to_board_register,
    dwords_differ,
    words_differ,
    bytes_differ,
    deaf_to_fixed_interrupt,
    register_test_timeout,
    deaf_to_board_register,
    no_free_vector,
    current_apic_register,
    target_apic_register,
    no_clock_interrupt,
    no_serializer,
    no_target_parameter,
    target_absent,
    target_not_started,
    no_count_parameter,
    wrong_processor_count,
    second_io_apic_register,
    no_second_io_apic,
    no_halt_vector,
    no_xms_driver,
    xms_release_failed,
    xms_too_small,
    no_room_for_vectors,
    xms_allocation_failed,
    run_out_of_range,
};

// Prints the error's block and tells the library. Always returns test_failed.
TestResult report_error(Error error, ...);

// The same for an error that the run cannot outlive: also reports the test as failed and exits.
[[noreturn]] void fail_run(Error error, ...);

// Reports the test's result and exits with it.
[[noreturn]] void end_run(TestResult result);

// The line that names the current and the target processor.
void print_processors(MessageLevel level);

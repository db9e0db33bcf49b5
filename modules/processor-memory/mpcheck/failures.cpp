/*
 * Holds the compare failures in a fixed array with a shared count: record_failure appends,
 * list_failures prints, and report_coherency_failures writes the error blocks and empties the
 * list. Listing has to come before reporting, because reporting sets the count to 0.
 */
#include "modules/processor-memory/mpcheck/failures.h"

#include "modules/processor-memory/mpcheck/board.h"
#include "modules/processor-memory/mpcheck/messages.h"

namespace {

Failure failures[most_failures];
volatile uint8_t failure_count;

void report(const Failure& failure) {
    const uint32_t size = failure.element_size;
    const Error error = size == 4   ? Error::dwords_differ
                        : size == 2 ? Error::words_differ
                                    : Error::bytes_differ;
    // Size 2 shifts by 16 and keeps 0xFFFF, size 1 shifts by 24 and keeps 0xFF, size 4 keeps the
    // whole dword.
    const uint32_t mask = UINT32_MAX >> (32 - 8 * size);
    report_error(error, failure.address, failure.expected & mask, failure.received & mask);
}

}  // namespace

// Two processors may take the same place at once. That loses a record, but never the verdict.
void record_failure(const Failure& failure, uint8_t limit) {
    show_progress(Progress::compare_failed);
    const uint8_t place = failure_count;
    if (place >= limit) return;
    failures[place] = failure;
    failure_count = place + 1;
}

void list_failures() {
    for (const Failure& failure : std::span(failures, failure_count)) {
        kolmu_print(MSG_PROGRESS, "rec %lx exp %lx\n", failure.received, failure.expected);
    }
}

TestResult report_coherency_failures() {
    const std::span recorded(failures, failure_count);
    // The span has already taken its length, so the loop below still sees the old records.
    failure_count = 0;
    for (const Failure& failure : recorded) report(failure);
    return passed_if(recorded.empty());
}

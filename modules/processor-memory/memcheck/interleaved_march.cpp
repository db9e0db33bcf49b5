/*
 * Marches over extended memory chunk by chunk, with strides that double from first_increment up to
 * largest_increment, while a test buffer holds the chunk's contents. The chunk size is limited by
 * the range, the buffer and 16 MB. Errors gather in a log that is cleared once at the start and
 * reported after each chunk, and the first chunk that fails ends the test.
 */
#include <algorithm>
#include <bit>

#include "modules/processor-memory/memcheck/ecc_log.h"
#include "modules/processor-memory/memcheck/kernel_call.h"
#include "modules/processor-memory/memcheck/messages.h"
#include "modules/processor-memory/memcheck/settings.h"
#include "modules/processor-memory/memcheck/tests.h"

namespace {

constexpr uint32_t largest_chunk = 16 * megabyte;

// The largest size up to that many bytes that is a whole number of increments, however they are doubled.
uint32_t whole_increments(uint32_t bytes) {
    // If largest_increment were 4096, 3000 bytes would become 2048 and 10000 would become 8192.
    return bytes < largest_increment ? std::bit_floor(bytes) : bytes - bytes % largest_increment;
}

TestResult march_over_chunk(MemoryRange chunk, uint32_t buffer, uint32_t first_increment) {
    if (verbose) clear_progress_line();
    trace("Saving 0x%lX bytes of memory from 0x%8.8lX to 0x%8.8lX\n", chunk.size, chunk.start, buffer);
    const uint32_t last_increment = std::min(largest_increment, chunk.size);
    // Capping the first stride at the last gives even a small chunk one pass. A full error log
    // ends the passes early.
    for (uint32_t step = std::min(first_increment, last_increment);
         step <= last_increment && logged_errors() < error_log_capacity; step *= 2) {
        kolmu_print(MSG_PROGRESS, "\rIncrement = 0x%4.4lx starting at address 0x%8.8lx\r", step, chunk.start);
        const KernelCall call = {
            .pattern = {.kernel = kernel_march_interleaved, .count = chunk.size / step, .step = step},
            .start = chunk.start,
            .size = chunk.size,
            .saves = {preserve_copy_overlap(chunk.start, buffer, chunk.size)},
        };
        if (run_kernel_checking_parity(call) != test_passed) return test_failed;
    }
    if (report_kernel_errors() != test_passed) return test_failed;
    trace("Restored 0x%lX bytes of memory from 0x%8.8lX to 0x%8.8lX\n", chunk.size, buffer, chunk.start);
    return test_passed;
}

}  // namespace

TestResult test_interleaved_march(uint32_t first_increment) {
    if (mem_read_parameters(ParameterKind::extended_only) != test_passed) return test_failed;
    clear_error_log();
    const auto buffer = get_test_buffer();
    if (!buffer) return test_failed;
    if (buffer->size < largest_increment)
        return mem_report_error(Error::too_little_xms, buffer->size, largest_increment);

    uint32_t chunk_size = largest_chunk;
    for (const MemoryRange& range : extended_ranges()) {
        // Such a range could round down to a chunk size of 0, with which the loop below would not
        // advance.
        if (range.size < smallest_increment) continue;
        // The size carries over between ranges and so can only shrink: after a range of 1 MB,
        // later ones are tested in chunks of at most 1 MB.
        chunk_size = whole_increments(std::min({chunk_size, buffer->size, range.size}));
        for (uint32_t done = 0; done < range.size; done += chunk_size) {
            // The last chunk overlaps the one before it rather than passing the end.
            done = std::min(done, range.size - chunk_size);
            const MemoryRange chunk = {range.start + done, chunk_size};
            if (march_over_chunk(chunk, buffer->start, first_increment) != test_passed) return test_failed;
        }
    }
    // Comes after all the marching, so that events logged during it are seen.
    return check_for_new_ecc_events();
}

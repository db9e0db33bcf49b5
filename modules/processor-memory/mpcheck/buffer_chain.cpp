/*
 * Checks that one processor sees what another has written, using a chain of equal buffers in
 * extended memory. Buffer 0 holds the pattern; writer_pass copies it into the others in turn, and
 * reader_pass follows and compares each with buffer 0. The two meet only through write_index,
 * read_index and the mailbox's cancel flag. coherency_buffers must come first, then
 * coherency_fill, then the passes.
 */
#include "modules/processor-memory/mpcheck/buffer_chain.h"

#include "common/parameters.h"
#include "modules/processor-memory/mpcheck/big_real.h"
#include "modules/processor-memory/mpcheck/failures.h"
#include "modules/processor-memory/mpcheck/messages.h"
#include "modules/processor-memory/mpcheck/target.h"
#include "modules/processor-memory/mpcheck/test_vectors.h"
#include "modules/processor-memory/mpcheck/xms_buffer.h"
#include "runtime/clock.h"
#include "runtime/ports.h"
#include "runtime/random.h"

namespace {

constexpr uint32_t smallest_chain = 0x40000;
constexpr uint32_t chain_step = 0x20000;

uint32_t test_base;
uint32_t buffer_count;

// The buffer that each is working on; buffer_count when it has finished.
volatile uint16_t write_index, read_index;

uint32_t buffer_address(uint16_t index) { return test_base + index * buffer_size; }

// The index moves before the work starts, so from 0 the first buffer handled is 1 and the pattern
// is never overwritten. A cancelled run also ends here, perhaps short of buffer_count.
bool advance(volatile uint16_t& index) {
    index = index + 1;
    return index < buffer_count && !target_mailbox.cancelled;
}

// The writer's index names a buffer that may be half written, so equal is not enough. With 5
// buffers, the reader may compare buffer 4 once write_index is 5.
bool writer_is_ahead() { return read_index < write_index; }

// A trial that gives the memory straight back. It may change test_base, so the address counts only
// after the final allocation.
bool chain_fits(uint32_t size) {
    const bool fits = xms_buffer_alloc(test_base, size);
    xms_buffer_release();
    return fits;
}

uint16_t pattern_seed() {
    uint16_t seed = param_int_or("random_seed", 0);
    // A stopped timer tick stops the DOS time too: a time that makes 0 would be read for ever.
    for (int tries = 0; seed == 0 && tries < 1000; ++tries) {
        const TimeOfDay now = get_time();
        // Seconds fill bits 6 to 11, the minute's low four bits 12 to 15 and hundredths the rest.
        // Minute 16, second 0 and hundredth 64 make 0, and the clock is read again.
        seed = now.second * 64 + (now.minute & 0x0F) * 4096 + (now.hundredths & 0x3F);
    }
    return seed;
}

void compare_run(uint32_t buffer, uint32_t pattern, uint16_t length) {
    const uint32_t offset = flat_compare(buffer, pattern, length);
    if (offset == length) return;
    // Both values are fresh dword reads made after the compare, whatever the element size was.
    record_failure({.address = buffer + offset,
                    .element_size = element_size(length),
                    .expected = mp_read_dword(pattern + offset),
                    .received = mp_read_dword(buffer + offset)});
}

// Every copy must be made afresh: with a fixed seed the run before leaves this very pattern in the buffers,
// and a writer whose stores never reach memory would pass. So each copy starts as the pattern's complement.
void clear_copies() {
    const uint32_t first_copy = buffer_address(1);
    for (uint32_t offset = 0; offset < buffer_size; offset += 4) {
        // For a size of 10 the offsets would be 0, 4 and 6. Bytes 6 and 7 are written twice with
        // the same value, since the source is buffer 0, which does not change here.
        const uint32_t at = offset + 4 <= buffer_size ? offset : buffer_size - 4;  // the tail overlaps
        const InterruptsOff interrupts_off;
        mp_write_dword(first_copy + at, ~mp_read_dword(test_base + at));
    }
    for (uint16_t index = 2; index < buffer_count; ++index)
        flat_copy(buffer_address(index), first_copy, buffer_size);
}

}  // namespace

void coherency_buffers(uint32_t limit) {
    uint32_t largest = 0;
    // Sizes grow from 0x40000 by 0x20000, staying below limit and stopping at the first that does
    // not fit. A limit of 0x90000 allows 0x80000 at most.
    for (uint32_t size = smallest_chain; size < limit && chain_fits(size); size += chain_step) largest = size;
    if (largest == 0) fail_run(Error::xms_too_small, smallest_chain);
    if (!xms_buffer_alloc(test_base, largest)) fail_run(Error::xms_allocation_failed, largest);
    buffer_count = largest / buffer_size;
    trace_progress(" num of buffers %ld \n", buffer_count);
}

void coherency_fill() {
    write_index = 0;
    read_index = 0;
    seed_random(pattern_seed());
    uint16_t sum = random_number();
    for (uint32_t offset = 0; offset + 1 < buffer_size; offset += 2) {
        sum += random_number();
        const InterruptsOff interrupts_off;
        // Each dword puts a 16-bit sum in its low half and zeros in its high half, which the next
        // write replaces. The last one can spill into buffer 1, so clear_copies must run after
        // this loop.
        mp_write_dword(test_base + offset, sum);
    }
    clear_copies();
    trace("The first ten random numbers are:\n");
    for (uint32_t i = 0; i < 10; ++i) trace("%8.8lX\n", mp_read_dword(test_base + 4 * i));
}

void writer_pass() {
    while (advance(write_index)) {
        const uint32_t write_base = buffer_address(write_index);
        TestVector run;
        for (uint16_t i = 0; (run = write_vector(i)).length != 0; ++i) {
            flat_copy(write_base + run.start, test_base + run.start, run.length);
        }
    }
}

bool reader_pass(WaitFunction wait) {
    while (advance(read_index)) {
        // False means that the wait for the writer was given up. True covers a cancelled run as
        // well, and mismatches do not show in it, because compare_run records them and the pass
        // goes on.
        if (!writer_is_ahead() && !wait(writer_is_ahead)) return false;
        const uint32_t read_base = buffer_address(read_index);
        TestVector run;
        for (uint16_t i = 0; (run = read_vector(i)).length != 0; ++i) {
            compare_run(read_base + run.start, test_base + run.start, run.length);
        }
    }
    return true;
}

/*
 * Makes two processors write and read back neighbouring 8-byte slots of the same 32-byte lines at
 * once, so that data lost between their caches shows up as a wrong dword. shared_line_test runs on
 * the current processor and drives the passes, while shared_line_pass runs on both, each finding
 * its slots from its own place in the processor list. They share buffer_base, which must be set
 * before the command starts.
 */
#include "modules/processor-memory/mpcheck/shared_line.h"

#include "modules/processor-memory/mpcheck/big_real.h"
#include "modules/processor-memory/mpcheck/board.h"
#include "modules/processor-memory/mpcheck/coherency.h"
#include "modules/processor-memory/mpcheck/commands.h"
#include "modules/processor-memory/mpcheck/failures.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "modules/processor-memory/mpcheck/xms_buffer.h"

namespace {

constexpr uint32_t buffer_bytes = 0x300000;
constexpr uint32_t region_count = 4;
constexpr uint32_t region_distance = 0x80000;
constexpr uint32_t region_bytes = 0xE000;
constexpr uint32_t line_size = 0x20;
constexpr uint32_t slot_size = 8;
constexpr int passes = 10;

constexpr uint32_t first_factor = 0x87654321;
constexpr uint32_t second_factor = 0x98765432;
constexpr uint8_t most_first_dword_failures = 4;

uint32_t buffer_base;

void check_dword(uint32_t address, uint32_t expected, uint8_t failure_limit) {
    const uint32_t received = mp_read_dword(address);
    if (received != expected) record_failure({address, sizeof received, expected, received}, failure_limit);
}

// The values depend on the offset alone and wrap at 32 bits: offset 8 gives 0x3B2A1908 and
// 0xC3B2A190.
void exercise_slot(uint32_t region, uint32_t offset) {
    const uint32_t slot = region + offset;
    mp_write_dword(slot, offset * first_factor);
    mp_write_dword(slot + 4, offset * second_factor);
    check_dword(slot, offset * first_factor, most_first_dword_failures);
    check_dword(slot + 4, offset * second_factor, most_failures);
}

// Index 1 gets offsets 8, 0x28, 0x48 and so on below 0xE000, in each region.
template <typename Action>
void for_each_slot(uint16_t processor_index, Action action) {
    for (uint32_t region = 0; region < region_count; ++region) {
        for (uint32_t offset = processor_index * slot_size; offset < region_bytes; offset += line_size) {
            action(buffer_base + region * region_distance, offset);
        }
    }
}

// Every pass writes the same values, so a processor whose writes never arrive would pass on those of the pass
// before. Each slot therefore starts a pass holding their complements.
void clear_slot(uint32_t region, uint32_t offset) {
    mp_write_dword(region + offset, ~(offset * first_factor));
    mp_write_dword(region + offset + 4, ~(offset * second_factor));
}

}  // namespace

void shared_line_pass() {
    show_progress(Progress::shared_line_pass);
    for_each_slot(own_processor_index(), exercise_slot);
}

TestResult shared_line_test() {
    both_caches_on();
    if (!xms_buffer_alloc(buffer_base, buffer_bytes)) fail_run(Error::xms_allocation_failed, buffer_bytes);
    TestResult result = test_passed;
    for (int pass = 0; pass < passes; ++pass) {
        // The current processor clears both halves before the target starts, or a late clear could
        // overwrite what the target has just written.
        for_each_slot(current_index, clear_slot);
        for_each_slot(target_index, clear_slot);
        start_command(Command::shared_line);
        shared_line_pass();
        // The report waits for the target to finish, so that it includes the target's failures.
        finish_command(run_settings.run_timeout, Error::target_timeout);
        result |= report_coherency_failures();
    }
    return result;
}

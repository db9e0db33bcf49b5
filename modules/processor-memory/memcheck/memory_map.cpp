/*
 * Finds the top of memory by trying one megabyte after another, and lends out extended and base
 * memory for the tests. The extended buffer comes from the XMS driver, or is everything above 1
 * MiB when there is none; one handle and three base pointers remember what has to be given back.
 * Probing runs a kernel and so uses the error log, which must hold nothing of value at that time.
 */
#include "modules/processor-memory/memcheck/memory_map.h"

#include <utility>

#include "common/cache.h"
#include "common/system_ports.h"
#include "common/xms.h"
#include "modules/processor-memory/memcheck/kernel_call.h"
#include "modules/processor-memory/memcheck/messages.h"

namespace {

constexpr uint8_t cmos_extended_kib_low = 0x17;
constexpr uint8_t cmos_extended_kib_high = 0x18;
// The probe stops here at the latest; one more megabyte would wrap the 32-bit address to 0.
constexpr uint32_t last_megabyte = 4095 * megabyte;
constexpr uint32_t most_that_xms_reports = 64 * megabyte;

std::optional<uint16_t> held_handle;
FarPtr base_buffers[3];

// Tries 32 bytes, which the kernel saves on the stack and restores. A mismatch means that no
// memory is there, so it is wiped from the log and not reported.
bool memory_answers_at(uint32_t address) {
    uint8_t saved[32];
    clear_error_log();
    run_kernel({{kernel_address_in_address},
                address,
                sizeof saved,
                {{address, to_far(saved).linear(), sizeof saved}}});
    const bool answers = logged_errors() == 0;
    clear_error_log();
    return answers;
}

}  // namespace

uint32_t mem_probe_size() {
    // A cache that cannot be switched off would answer for memory that is not there.
    if (!cache_save()) {
        // The CMOS counts KiB above the first megabyte: 0x3C00 is 15 MiB and gives a top of 16
        // MiB.
        return (cmos_read(cmos_extended_kib_high) << 8 | cmos_read(cmos_extended_kib_low)) * 1024 + megabyte;
    }
    // The first megabyte that does not answer ends the search, so memory behind a gap is not
    // counted.
    uint32_t top = megabyte;
    while (top < last_megabyte && memory_answers_at(top)) top += megabyte;
    return top;
}

std::optional<MemoryRange> get_test_buffer() {
    // A handle still held would be overwritten below and its block lost.
    if (!release_test_buffer()) return {};
    const uint32_t top = mem_probe_size();
    MemoryRange buffer = {megabyte, top - megabyte};
    XmsBlock block;
    const uint8_t status = xms_alloc_largest(block);
    if (status == xms_ok) {
        held_handle = block.handle;
        buffer = {block.address, block.size};
    } else if (status != xms_no_driver) {
        mem_report_error(Error::xms_allocation, status);
        return {};
    }
    // A block that ends exactly at 64 MiB is taken to be cut off by the driver's limit. One of
    // 0x3EF0000 bytes at 0x110000 grows to 0x7EF0000 when the top is 128 MiB.
    if (buffer.start + buffer.size == most_that_xms_reports && top > most_that_xms_reports)
        buffer.size = top - buffer.start;
    trace("%s of size %lu bytes starting at address 0x%lX allocated\n", held_handle ? "XMS buffer" : "Buffer",
          buffer.size, buffer.start);
    return buffer;
}

bool release_test_buffer() {
    if (!held_handle) return true;
    // The handle is forgotten even if the release fails, so a later call does not try it again.
    const uint8_t status = xms_release(*std::exchange(held_handle, std::nullopt));
    if (status != xms_ok) mem_report_error(Error::xms_release, status);
    return status == xms_ok;
}

MemoryRange locate_test_buffer() {
    const bool was_silent = std::exchange(silent, true);
    const auto buffer = get_test_buffer();
    release_test_buffer();
    silent = was_silent;
    return buffer.value_or(MemoryRange{});
}

// Each slot remembers one buffer: a second request for it before free_base_buffers would lose the
// first.
FarPtr allocate_base_buffer(BaseBuffer which, uint16_t bytes) {
    FarPtr& buffer = base_buffers[static_cast<int>(which)];
    buffer = far_alloc(bytes);
    if (!buffer) mem_report_error(Error::base_buffer, bytes);
    return buffer;
}

void free_base_buffers() {
    // Emptying the slot as it is freed keeps a second call from freeing the same buffer again.
    for (FarPtr& buffer : base_buffers) far_free(std::exchange(buffer, {}));
}

/*
 * Takes the largest free XMS block, hands out an aligned address inside it, and gives the block
 * back on release.
 */
#include "modules/processor-memory/mpcheck/xms_buffer.h"

#include "common/xms.h"
#include "modules/processor-memory/mpcheck/messages.h"

namespace {

constexpr uint32_t alignment = 0x400;

XmsBlock block;
bool xms_held;

}  // namespace

bool xms_buffer_alloc(uint32_t& base, uint32_t size) {
    const uint8_t status = xms_alloc_largest(block);
    if (status == xms_no_driver) fail_run(Error::no_xms_driver, status);
    if (status != xms_ok) return false;
    xms_held = true;
    // This moves up even from a boundary: 0x110000 and 0x110123 both give 0x110400, so an aligned
    // block loses its first 1 KiB.
    base = block.address / alignment * alignment + alignment;
    if (base + size > block.address + block.size) return false;
    trace("XMS buffer of size 0x%lx bytes starting at address 0x%lX allocated\n", size, base);
    return true;
}

void xms_buffer_release() {
    if (!xms_held) return;
    xms_held = false;
    if (const uint8_t status = xms_release(block.handle)) report_error(Error::xms_release_failed, status);
}

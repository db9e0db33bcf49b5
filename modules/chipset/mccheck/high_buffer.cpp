/*
 * Obtains and gives back the memory above 1 MiB that the cache-buffer test uses, from an XMS
 * driver or, where there is none, by the size that CMOS holds. Only an XMS block has a handle, so
 * an empty held_handle means that there is nothing to return. Failures are reported except in
 * self-sense.
 */
#include "modules/chipset/mccheck/high_buffer.h"

#include "common/a20.h"
#include "common/system_ports.h"
#include "common/xms.h"
#include "modules/chipset/mccheck/messages.h"

namespace {

constexpr uint8_t cmos_extended_memory_low = 0x30;
constexpr uint8_t cmos_extended_memory_high = 0x31;

std::optional<uint16_t> held_handle;

void report(ErrorBlock block, uint32_t value) {
    if (test_number != self_sense_test) chip_report_error(block, value);
}

// In KiB.
uint16_t kmc_extended_memory() {
    // Bit 7 of the CMOS index port also masks NMI, so each index carries the present state along;
    // without it the read would switch NMI back on.
    const uint8_t nmi_mask = nmi_is_off() ? cmos_index_nmi_masked : 0;
    const uint8_t high = cmos_read(cmos_extended_memory_high | nmi_mask);
    const uint16_t size = high << 8 | cmos_read(cmos_extended_memory_low | nmi_mask);
    trace("Extended Memory size = %u KB\n", size);
    return size;
}

}  // namespace

std::optional<uint32_t> kmc_alloc_buffer() {
    XmsBlock block;
    const uint8_t status = xms_alloc_largest(block);
    if (status == xms_ok) {
        held_handle = block.handle;
    } else if (status == xms_no_driver) {
        block = {.address = extended_memory_start, .size = kmc_extended_memory() * 1024u};
    } else {
        report(error::xms_allocation_failed, status);
        return {};
    }
    trace("%s of size %lu bytes starting at address 0x%lX allocated\n", held_handle ? "XMS buffer" : "Buffer",
          block.size, block.address);

    // Behind a gate that stays closed, the buffer would be DOS's own memory.
    if (block.size >= high_buffer_bytes && a20_on()) return block.address;
    report(error::no_high_buffer, high_buffer_bytes);
    kmc_release_buffer();
    return {};
}

bool kmc_release_buffer() {
    if (!held_handle) return true;
    const uint16_t handle = *held_handle;
    // Forgotten before the driver is asked, so a refused block is not released a second time.
    held_handle.reset();
    const uint8_t status = xms_release(handle);
    if (status != xms_ok) report(error::xms_release_failed, status);
    return status == xms_ok;
}

/*
 * Calls the XMS driver through the entry point it gives on the multiplex interrupt, asked for anew
 * at each call. The request overloads turn the driver's AX and BL into one status; allocation and
 * release chain their calls and stop at the first that fails.
 */
#include "common/xms.h"

#include "runtime/far_call.h"

namespace {

constexpr uint8_t multiplex_interrupt = 0x2F;
constexpr uint16_t xms_installation_check = 0x4300;
constexpr uint16_t xms_get_entry = 0x4310;
constexpr uint8_t xms_installed = 0x80;
constexpr uint8_t xms_general_error = 0x8E;

enum XmsFunction : uint16_t {
    xms_local_enable_a20 = 0x0500,
    xms_local_disable_a20 = 0x0600,
    xms_query_free = 0x0800,
    xms_allocate = 0x0900,
    xms_free = 0x0A00,
    xms_lock = 0x0C00,
    xms_unlock = 0x0D00,
};

bool call_driver(Registers& registers) {
    Registers check(xms_installation_check);
    call_interrupt(multiplex_interrupt, check);
    if (check.al != xms_installed) return false;
    Registers entry(xms_get_entry);
    call_interrupt(multiplex_interrupt, entry);
    far_call({entry.es, entry.bx}, registers);
    return true;
}

uint8_t request(Registers& registers) {
    if (!call_driver(registers)) return xms_no_driver;
    if (registers.ax == 1) return xms_ok;
    // A failure with BL at 0 would read as xms_ok, so it becomes a general error.
    return registers.bl != 0 ? registers.bl : xms_general_error;
}

uint8_t request(XmsFunction function, uint16_t handle = 0) {
    Registers registers(function);
    registers.dx = handle;
    return request(registers);
}

}  // namespace

uint8_t xms_enable_a20() { return request(xms_local_enable_a20); }

uint8_t xms_disable_a20() { return request(xms_local_disable_a20); }

uint8_t xms_alloc_largest(XmsBlock& block) {
    // This query bypasses request because its AX is a size in kilobytes, not a success flag.
    Registers query(xms_query_free);
    if (!call_driver(query)) return xms_no_driver;
    if (query.bl != 0) return query.bl;
    block.size = query.ax * 1024;

    Registers allocation(xms_allocate);
    allocation.dx = query.ax;
    if (const uint8_t status = request(allocation)) return status;
    block.handle = allocation.dx;

    Registers lock(xms_lock);
    lock.dx = block.handle;
    if (const uint8_t status = request(lock)) {
        // The caller gets the lock's error, whatever the free answers.
        request(xms_free, block.handle);
        return status;
    }
    // DX 0011h and BX 0000h make 00110000h.
    block.address = uint32_t{lock.dx} << 16 | lock.bx;
    return xms_ok;
}

uint8_t xms_release(uint16_t handle) {
    // A block that can't be unlocked is not freed and stays allocated.
    const uint8_t status = request(xms_unlock, handle);
    return status != xms_ok ? status : request(xms_free, handle);
}

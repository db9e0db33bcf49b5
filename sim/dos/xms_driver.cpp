/*
 * Serves XMS calls through a far routine, whose address interrupt 2Fh hands out. The routine asks
 * the table of set failures first and serve otherwise, then turns the error code into the
 * registers the caller expects. Blocks lie one behind another in the pool, and the block map alone
 * decides where free memory starts.
 */
#include "sim/dos/xms_driver.h"

namespace sim {
namespace {

enum Function : uint8_t {
    enable_a20 = 0x05,
    disable_a20 = 0x06,
    query_free = 0x08,
    allocate = 0x09,
    free_block = 0x0A,
    lock_block = 0x0C,
    unlock_block = 0x0D,
};

constexpr uint8_t ok = 0, a20_error = 0x82, out_of_memory = 0xA0, bad_handle = 0xA2, not_locked = 0xAA,
                  locked = 0xAB;

}  // namespace

XmsDriver::XmsDriver(Board& board) : memory_(board.memory) {
    const FarAddress entry = board.firmware.add_far_routine([this](Call& call) {
        const uint8_t function = call.ah;
        // A set failure skips serve, so blocks and the A20 count stay as they were.
        const uint8_t error = failures.contains(function) ? failures[function] : serve(call);
        // AX becomes 1 for success and 0 for failure, except after a successful query, where serve
        // has put the free size there. BL is left alone when any other function succeeds.
        if (error != ok || function != query_free) call.ax = error == ok;
        if (error != ok || function == query_free) call.bl = error;
    });
    board.firmware.serve_interrupt(0x2F, [this, entry](Call& call) {
        if (installed && call.ax == 0x4300) call.al = 0x80;
        if (installed && call.ax == 0x4310) call.es = entry.segment, call.bx = entry.offset;
        return true;
    });
}

// Free memory starts behind the highest block end, so a gap below a remaining block is not handed
// out again.
uint32_t XmsDriver::free_start() const {
    uint32_t start = pool_start;
    for (const auto& [handle, block] : blocks_) start = std::max(start, block.address + block.bytes);
    return start;
}

uint32_t XmsDriver::free_kib() const {
    // The outer max gives 0 when the pool starts beyond the end of memory, where the subtraction
    // would otherwise wrap.
    return (std::max(free_start(), std::min(pool_end, memory_.size())) - free_start()) / kib;
}

uint8_t XmsDriver::serve(Call& call) {
    switch (call.ah) {
        case enable_a20:
        case disable_a20:
            // Enables are counted: after two of them, the gate closes only at the second disable.
            if (call.ah == disable_a20 && a20_enables_ == 0) return a20_error;
            a20_enables_ += call.ah == enable_a20 ? 1 : -1;
            memory_.set_a20(a20_enables_ > 0);
            return ok;
        case query_free: call.ax = call.dx = free_kib(); return call.ax != 0 ? ok : out_of_memory;
        case allocate:
            if (call.dx > free_kib()) return out_of_memory;
            blocks_.emplace(++last_handle_, Block{free_start(), call.dx * kib});
            call.dx = last_handle_;
            return ok;
        case free_block:
        case lock_block:
        case unlock_block:
            return blocks_.contains(call.dx) ? serve_block(call, blocks_[call.dx]) : bad_handle;
        default: throw RunError(format("unknown service: XMS function %02Xh", call.ah));
    }
}

uint8_t XmsDriver::serve_block(Call& call, Block& block) {
    if (call.ah == lock_block) {
        ++block.locks;
        // The 32-bit address goes out in DX:BX: 110000h gives DX = 11h and BX = 0.
        call.dx = block.address >> 16;
        call.bx = block.address;
    } else if (call.ah == unlock_block) {
        if (block.locks == 0) return not_locked;
        --block.locks;
    } else {
        if (block.locks > 0) return locked;
        blocks_.erase(call.dx);
    }
    return ok;
}

void XmsDriver::record_state(MachineState& state) const {
    state["XMS blocks"] = blocks_.size();
    state["XMS A20 count"] = a20_enables_;
}

}  // namespace sim

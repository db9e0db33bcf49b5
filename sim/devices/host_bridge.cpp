/*
 * Models a host bridge whose configuration writes have two side effects: they open or close a
 * memory hole at 15 MiB and set the processor's speed. A write passes through the base class
 * first, because both effects are then worked out from the registers. The speed is also recomputed
 * through the cache service's callback.
 */
#include "sim/devices/host_bridge.h"

#include "sim/bios/cache_service.h"

namespace sim {

HostBridge::HostBridge(Board& board, Model model, uint8_t bus)
    : ChipsetChip(board, {bus}, model == Model::k7312 ? settings::k7312_device_id : settings::q73jn_device_id,
                  bridge_class,
                  {
                      {0x04, 0x02000006, 0x00000140},
                      {0x0C, 0x00004000, 0x0000F800},
                      {0x58, 0x11111000, 0x33333000},
                      {attribute_register, 0x00113010, 0x00333333},
                      {row_boundary_register, 0x02020201, 0},
                      {row_boundary_register + 4, 0x02020202, 0},
                      {dram_hole_register, 0x00000000, 0x000000C0},
                      {0x70, 0x00000A20, 0x00001FF8},
                      {0x90, 0x00000003, 0x0000001B},
                  }),
      board_(board),
      full_speed_(board.clock.block_time) {
    // Both run with ECC, the one on EDO modules and the other on SDRAM.
    if (model == Model::k7312) {
        define(configuration_register, 4, 0x00000020, 0x6FFF0000);
        set(row_type_register, 2, 0xFFF5);
    } else {
        set(configuration_register, 4, 0x00000180);
        set(row_type_register, 2, 0xFFFA);
    }
    // The speed depends on the cache service's state as well as on a register, so hooking this
    // chip's own writes would not be enough.
    board.get<CacheService>().on_switch = [this] { set_speed(); };
}

void HostBridge::write_config(uint8_t offset, int size, uint32_t value) {
    ChipsetChip::write_config(offset, size, value);
    steer_hole();
    set_speed();
}

void HostBridge::steer_hole() {
    Memory& memory = board_.memory;
    // Only 10b in the top two bits opens the hole; 40h and C0h leave it closed.
    const bool wanted = (config[dram_hole_register] & 0xC0) == 0x80;
    if (wanted == hole_.has_value()) return;
    if (wanted) {
        hole_ = memory.map(hole_base, mib, nullptr, [&](uint32_t offset, int, uint32_t value) {
            if (hole_base + offset == leaking_address) memory.cells()[hole_base + offset] = value;
        });
    } else {
        memory.unmap(*hole_);
        hole_.reset();
    }
}

void HostBridge::set_speed() {
    const bool slowed = config[deturbo_register] != 0 && !board_.get<CacheService>().enabled;
    // Worked out from the speed at construction, not the current one, so repeated calls do not
    // multiply the slowdown.
    board_.clock.block_time = slowed ? full_speed_ * deturbo_slowdown : full_speed_;
}

}  // namespace sim

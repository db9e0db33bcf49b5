// What makes the host-bridge module hbcheck2.

#include "modules/chipset/hbcheck/host_bridge.h"

namespace {

// Has no entry for register 50h, unlike the K7312's table.
constexpr WritableRegister writable_registers[] = {
    {"PCI Command", 0x00000100, 0x04},     {"Master Latency Timer", 0x0000F800, 0x0C},
    {"PAM Map 1", 0x33333000, 0x58},       {"PAM Map 2", 0x00333333, 0x5C},
    {"Fixed DRAM Hole", 0x000000C0, 0x68}, {"Multi-Transaction Timer", 0x00001FF8, 0x70},
    {"Error Command", 0x0000001B, 0x90},
};

}  // namespace

constinit const ChipsetModule chipset_module = host_bridge_module("q73jn");

// Row types mean different things on the two chips: "EDO" is 0 here and 1 on the K7312. The
// integrity field sits in bits 7 and 8. The labels are for output, while the package's integrity
// key is a constant in banks.cpp.
constinit const HostBridgeModel host_bridge_model = {
    .device_id = settings::q73jn_device_id,
    .writable_registers = writable_registers,
    .bank_type_names = {"EDO", "RESERVED", "SDRAM", "EMPTY", "DON'T CARE"},
    .integrity_shift = 7,
    .integrity_label = "DRAM_INTEGRITY_TYPE:",
    .has_deturbo = false,
    .revision_label = "Q73JN Revision:",
    .revision_line = "Q73JN revision # = %u\n",
};

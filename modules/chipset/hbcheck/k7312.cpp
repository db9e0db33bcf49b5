// What makes the host-bridge module hbcheck.

#include "modules/chipset/hbcheck/host_bridge.h"

namespace {

// The mask at 50h covers the deturbo count in bits 16 to 23, and the one at 68h is the DRAM hole
// field.
constexpr WritableRegister writable_registers[] = {
    {"PCI Command", 0x00000100, 0x04},
    {"Master Latency Timer", 0x0000F800, 0x0C},
    {"PMC Configuration", 0x6FFF0000, 0x50},
    {"PAM Map 1", 0x33333000, 0x58},
    {"PAM Map 2", 0x00333333, 0x5C},
    {"Fixed DRAM Hole", 0x000000C0, 0x68},
    {"Multi-Transaction Timer", 0x00001FF8, 0x70},
    {"Error Command", 0x0000001B, 0x90},
};

}  // namespace

constinit const ChipsetModule chipset_module = host_bridge_module("K7312");

// A name's position is the two-bit row type, so "EMPTY" must stay at 3 and "DON'T CARE" at 4.
// Without a revision label, self-sense records no revision.
constinit const HostBridgeModel host_bridge_model = {
    .device_id = settings::k7312_device_id,
    .writable_registers = writable_registers,
    .bank_type_names = {"FAST PAGE", "EDO", "BEDO", "EMPTY", "DON'T CARE"},
    .integrity_shift = 4,
    .integrity_label = "DRAM_INTEGRITY_TYPE",
    .has_deturbo = true,
};

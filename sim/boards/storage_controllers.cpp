/*
 * Registers four boards of storage controllers, one for each program; the RAID board's function
 * also sets up the drives that its program finds.
 */
#include "sim/boards/pc.h"
#include "sim/devices/aic62.h"
#include "sim/devices/aic78.h"
#include "sim/devices/dac960.h"
#include "sim/devices/x470.h"

namespace sim {
namespace {

const HealthyBoard isa_adapter({"aic62chk"}, [](Pc& pc) { pc.add<Aic62>(); });

const HealthyBoard pci_adapters({"aic78chk"}, [](Pc& pc) {
    pc.add<Aic78>(PciAddress{0, 9}, 0x8078, 0xE000);
    // The second adapter's ports start at E400h, clear of the 256 that the first maps from E000h.
    pc.add<Aic78>(PciAddress{1, 4}, 0x7178, 0xE400);
});

const HealthyBoard raid_controller({"raidchk"}, [](Pc& pc) {
    Dac960& controller = pc.add<Dac960>();
    controller.drives[0x00] = {};
    controller.drives[0x06] = {.type = ScsiDrive::processor, .model = "BACKPLANE"};
    controller.drives[0x12] = {.spinning = false};
    controller.system_drives = {{0x81, {0x200000, 0x200000}}, {0x00, {0x8000}}};
});

const HealthyBoard io_processor({"iopcheck"}, [](Pc& pc) { pc.add<X470>(pc.add<Qdm>()); });

}  // namespace
}  // namespace sim

/*
 * Two global HealthyBoard objects register fitting functions under program names. Once
 * fit_healthy_board is called with one of these names, the function adds its devices to that Pc.
 */
#include "sim/boards/pc.h"
#include "sim/devices/bmc.h"
#include "sim/devices/fenwo_panel.h"
#include "sim/devices/hot_swap_controller.h"
#include "sim/devices/pcf8584.h"

namespace sim {
namespace {

const HealthyBoard fenwo({"bpcheck", "fpcheck"}, [](Pc& pc) {
    pc.add<Pcf8584>(Pcf8584::board_port);
    pc.add<Backplane>(Backplane::primary_address);
    pc.add<Backplane>(Backplane::secondary_address);
    pc.add<Pelo>();
    pc.add<SecureModeLine>();
    pc.add<FenwoPanel>();
});

const HealthyBoard with_bmc({"hsccheck"}, [](Pc& pc) {
    pc.add<Bmc>();
    pc.add<HotSwapController>();
});

}  // namespace
}  // namespace sim

/*
 * Registers the boards of the chipset programs through a table of names and fitting functions. The
 * server boards share fit_server_chipset, which must run first because the later steps look up the
 * devices that it adds.
 */
#include "sim/boards/pc.h"
#include "sim/devices/host_bridge.h"
#include "sim/devices/k7150.h"
#include "sim/devices/kmc_ecc.h"
#include "sim/devices/kpb.h"
#include "sim/devices/paged_window.h"
#include "sim/devices/shadow_area.h"
#include "sim/devices/zmb.h"

namespace sim {
namespace {

template <HostBridge::Model model>
void fit_host_bridge(Pc& pc) {
    pc.add<ShadowArea>().memory_controllers = {&pc.add<HostBridge>(model)};
}

void fit_server_chipset(Pc& pc) {
    // The shadow area keeps pointers to both controllers and both bridges, so these devices must
    // stay where the board put them.
    auto& shadow_area = pc.add<ShadowArea>();
    for (const uint8_t number : {0, 1}) {
        shadow_area.memory_controllers.push_back(&pc.add<Kmc>(number));
        shadow_area.bus_bridges.push_back(&pc.add<Kpb>(number));
    }
}

// The window covers the linear addresses through which mccheck looks at its aliases.
void fit_paged_server(Pc& pc) {
    fit_server_chipset(pc);
    // An address that the bridge claims yields nullopt; any other is decoded by the memory
    // controller.
    pc.add<PagedWindow>(mib, 5 * mib).decode = [&kmc = pc.get<Kmc>(),
                                                &kpb = pc.get<Kpb>()](uint64_t physical) {
        return kpb.claims_address(physical) ? std::nullopt : kmc.decode(physical);
    };
}

void fit_ecc_server(Pc& pc) {
    fit_server_chipset(pc);
    pc.add<KmcEcc>(pc.get<Kmc>(), pc.add<Pelo>());
}

const HealthyBoard boards[] = {
    {{"hbcheck"}, fit_host_bridge<HostBridge::Model::k7312>},
    {{"hbcheck2"}, fit_host_bridge<HostBridge::Model::q73jn>},
    {{"mccheck"}, fit_paged_server},
    {{"brgcheck"}, fit_server_chipset},
    {{"ecccheck"}, fit_ecc_server},
    {{"dramchk"}, [](Pc& pc) { pc.add<K7150>(settings::k7199jb_device_id); }},
    {{"brgregs"},
     [](Pc& pc) {
         for (const uint8_t number : {0, 1, 2}) pc.add<Zmb>(number);
     }},
};

}  // namespace
}  // namespace sim
